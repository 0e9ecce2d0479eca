#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/desktop/SmtpMail.h"

using namespace qm;

namespace {
// A server on the loopback that takes connections and never says a word.
struct SilentServer {
    int fd = -1;
    int port = 0;
    SilentServer() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd); }
};

MailSettings to(int port) {
    MailSettings m;
    m.server = "127.0.0.1";
    m.port = port;
    m.account = "game";
    m.support = "support@quillmead.test";
    m.timeoutSeconds = 1;
    return m;
}
} // namespace

// A server that never answers: send returns at once, and the mail fails once its time-out is up;
// the client also closes while a mail hangs without waiting past one more time-out.
TEST(SmtpMailTest, ASilentServerCostsTheTimeOutOffTheLoop) {
    SilentServer silent;
    ASSERT_GT(silent.port, 0);
    SmtpMail mail(to(silent.port), "not-a-real-password");
    mail.send({"Quillmead/Android", "hello"});
    EXPECT_TRUE(mail.takeFinished().empty()) << "the outcome cannot be known yet";
    std::vector<MailOutcome> done;
    for (int i = 0; i < 300 && done.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done = mail.takeFinished();
    }
    ASSERT_EQ(done.size(), 1u) << "no outcome within 15 s of a 1 s time-out";
    EXPECT_FALSE(done[0].sent);
    EXPECT_NE(done[0].error.find("127.0.0.1"), std::string::npos) << done[0].error;
    EXPECT_EQ(done[0].error.find("not-a-real-password"), std::string::npos);

    auto hanging = std::make_unique<SmtpMail>(to(silent.port), "pw");
    hanging->send({"s", "b"});
    hanging->send({"s", "b"});
    auto t0 = std::chrono::steady_clock::now();
    hanging.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << "closing waited beyond its bound";
}
