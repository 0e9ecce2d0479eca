/*
 * Runs the desktop configuration client, CurlAdConfig, against an HTTP server on the loopback and
 * checks what it posts, what it hands back and what it drops. A test scripts the server's answers
 * by path, calls begin() on the client and polls take() until four replies are in, one for each
 * Ask. The AdEnginePath tests put the same client behind AdEngine, so the text of an answer
 * travels through tick() into the banner, interstitial and video lists. The last tests do without
 * the scripted server: one starts its own TLS server, the others check which addresses are
 * accepted or refused.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "ads/AdEngine.h"
#include "ads/HouseAdNetwork.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "platform/desktop/CurlAdConfig.h"
#include "platform/fake/RecordingHost.h"
#include "TempDir.h"

namespace qm {
namespace {

using Ask = AdConfigReply::Ask;
using Ids = std::vector<int>;

// The configuration server on the loopback, answering each path from a script.
class ScriptedAdServer {
public:
    // The answer for one path. A path without a script gets these defaults: an empty 200, sent at
    // once.
    struct Script {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };
    // One request as it arrived. The raw body is kept beside the decoded params, so a test can
    // check the escaping as well as the values.
    struct Seen {
        std::string method, path, body, contentType;
        std::multimap<std::string, std::string> params;
    };

    ScriptedAdServer() {
        // Enough workers for every request a test holds at once.
        server_.new_task_queue = [] { return new httplib::ThreadPool(24); };
        for (const char* path : {CurlAdConfig::kTestTextPath, CurlAdConfig::kBannerPath, CurlAdConfig::kInterstitialPath,
                                 CurlAdConfig::kRewardedPath}) {
            auto handler = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
            server_.Get(path, handler);
            server_.Post(path, handler);
        }
        // Binding here, before the thread starts, means port_ is known when the constructor
        // returns, and the system picks a free port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server accepts requests, but at most about a second (200 steps of 5 ms).
        for (int i = 0; i < 200 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~ScriptedAdServer() { close(); }

    // Can run twice: ARefusedPortGivesNoAnswer calls it and the destructor calls it again, when
    // the thread is no longer joinable.
    void close() {
        held_ = false;
        // Ends the wait loop in answer(). Without it the join below would sit out the delay of
        // every handler still sleeping.
        quitting_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // Applies to requests that arrive from now on; one already waiting in answer() has copied its
    // script and keeps it.
    void script(const std::string& path, Script s) {
        std::lock_guard<std::mutex> lock(mutex_);
        scripts_[path] = std::move(s);
    }
    // Held: every answer waits until release().
    void hold() { held_ = true; }
    void release() { held_ = false; }
    // Returns a copy made under the lock, since worker threads may append while the test walks
    // through the list.
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    // The short limits let the slow-server case time out after 500 ms. Tests that hold answers
    // back raise totalMs, or their requests would fail before release().
    AdServer address() const {
        AdServer s;
        s.host = "127.0.0.1";
        s.port = port_;
        s.https = false;
        s.connectMs = 500;
        s.totalMs = 500;
        return s;
    }
    int port() const { return port_; }

private:
    // Runs on a worker thread. The request is recorded and its script copied under one lock, so
    // once seen() shows a request, a later script() can no longer change its answer.
    void answer(const httplib::Request& req, httplib::Response& res) {
        Script s;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(Seen{req.method, req.path, req.body, req.get_header_value("Content-Type"),
                                 {req.params.begin(), req.params.end()}});
            if (auto it = scripts_.find(req.path); it != scripts_.end()) s = it->second;
        }
        // Sleeps outside the lock, so other requests can still be recorded and the test can call
        // seen(). The time spent held counts towards delayMs as well.
        for (int waited = 0; !quitting_ && (held_ || waited < s.delayMs); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.status = s.status;
        res.set_content(s.body, "text/plain");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, Script> scripts_;
    std::vector<Seen> seen_;
    // Atomic because the test thread sets them while workers poll them without the mutex.
    std::atomic<bool> held_{false}, quitting_{false};
};

// Counts what the client hands over, so a test knows when all four answers are in.
class CountingSource : public AdConfigSource {
public:
    // Keeps only a reference, so the wrapped source must outlive this one.
    explicit CountingSource(AdConfigSource& inner) : inner_(inner) {}
    void begin(const AdIdentity& id) override { inner_.begin(id); }
    // Copies each reply before passing it on unchanged, so the engine behaves as if it had the
    // client itself.
    std::optional<AdConfigReply> take() override {
        auto r = inner_.take();
        if (r) replies.push_back(*r);
        return r;
    }
    std::vector<AdConfigReply> replies;

private:
    AdConfigSource& inner_;
};

// Polls for up to about five seconds and returns whatever has come, so the caller must check for
// four. The map keeps one reply per Ask, the latest; a duplicate would not show here.
std::map<Ask, AdConfigReply> takeAll(AdConfigSource& source) {
    std::map<Ask, AdConfigReply> got;
    for (int i = 0; i < 500 && got.size() < 4; ++i) {
        while (auto r = source.take()) got[r->ask] = *r;
        if (got.size() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
}

struct CurlAdConfigFixture : ::testing::Test {
    void SetUp() override { Log::setQuiet(true); }
    ScriptedAdServer server;
};

// The client's answers fed into the mediation engine with the house networks, as at boot.
struct AdEnginePath : CurlAdConfigFixture {
    void SetUp() override {
        CurlAdConfigFixture::SetUp();
        eng = std::make_unique<Engine>(QM_SOURCE_DIR "/assets");
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        // Only these three ids get a network. The banner lists below also name 5, which has none
        // here and is still kept in the list.
        for (int id : {1, 4, 6}) {
            house[id] = eng->addComponent<HouseAdNetwork>(eng->createNode("Ads " + std::to_string(id)));
            house[id]->setup(id, HouseAdNetwork::Mode::Load);
        }
    }
    // Builds a new client and engine and runs them until four replies are in. It can be called
    // again within a test, once for each row of a table.
    void start(const std::string& blankText = "") {
        // The old engine goes first, because its Deps point at the counting source, which in turn
        // refers to the client; both are replaced below.
        ads.reset();
        client = std::make_unique<CurlAdConfig>(server.address());
        counting = std::make_unique<CountingSource>(*client);
        AdEngine::Deps deps;
        deps.host = &host;
        deps.config = counting.get();
        deps.nativeBlankText = blankText;
        ads = std::make_unique<AdEngine>(deps);
        for (auto& [id, n] : house) ads->addNetwork(n);
        ads->start(AdIdentity{});
        // The engine takes the replies in tick(), so the test drives ticks and only watches the
        // count, for up to about five seconds.
        for (int i = 0; i < 500 && counting->replies.size() < 4; ++i) {
            ads->tick(1.0f / 60);
            if (counting->replies.size() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(counting->replies.size(), 4u);
    }
    // Drops the ad engine while the networks, the source and the host it was given still exist.
    void TearDown() override { ads.reset(); }

    RecordingHost host;
    std::unique_ptr<Engine> eng;
    std::map<int, HouseAdNetwork*> house;
    // Declared in the order client, counting, ads: destruction runs backwards, so each goes before
    // the one it refers to.
    std::unique_ptr<CurlAdConfig> client;
    std::unique_ptr<CountingSource> counting;
    std::unique_ptr<AdEngine> ads;
};

TEST_F(AdEnginePath, TheServersAnswersBecomeTheEnginesLists) {
    struct Case {
        const char* banner;
        const char* inter;
        const char* video;
        Ids bannerList, interList, videoList;
        int type;
    };
    // Ids are separated by "#", and an interstitial answer carries its type after "~": "6#1#4~2"
    // gives the list 6, 1, 4 and type 2. An entry that is no number ends the list, so "4#x#5"
    // keeps 4 and loses 5, while an unknown number is only skipped, so "1#9#4~1" gives 1, 4.
    // Without a readable type it stays 1.
    const Case cases[] = {
        {"4#x#5", "6#1#4~2", "1#4#6", {4}, {6, 1, 4}, {1, 4, 6}, 2},
        {"4#5", "6#1#4", "6", {4, 5}, {}, {6}, 1},  // no "~": no interstitial list
        {"5", "2", "", {5}, {}, {}, 2},             // a bare number is the type
        {"x#4", "6#1~x", "4#x", {}, {}, {4}, 1},    // a type that is not a number: no list
        {"", "1#9#4~1", "9#1", {}, {1, 4}, {1}, 1}, // ids the kind cannot show are dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.banner) + " | " + c.inter + " | " + c.video);
        server.script(CurlAdConfig::kBannerPath, {200, c.banner});
        server.script(CurlAdConfig::kInterstitialPath, {200, c.inter});
        server.script(CurlAdConfig::kRewardedPath, {200, c.video});
        start();
        // Garbled text still counts as a successful answer: the client passes it on, and the
        // engine decides what it is worth.
        for (const AdConfigReply& r : counting->replies) EXPECT_TRUE(r.ok);
        EXPECT_EQ(ads->bannerPriority(), c.bannerList);
        EXPECT_EQ(ads->fulladPriority(), c.interList);
        EXPECT_EQ(ads->videoadPriority(), c.videoList);
        EXPECT_EQ(ads->fulladType(), c.type);
        // The first id of the list is the banner in use, 4 for "4#5"; an empty list falls back to
        // the host's own network.
        EXPECT_EQ(ads->bannerId(), c.bannerList.empty() ? AdEngine::kHostNetwork : c.bannerList[0]);
    }
}

TEST_F(AdEnginePath, EveryFailureGivesNoAnswerAndEmptyLists) {
    struct Case {
        const char* what;
        ScriptedAdServer::Script script;
        const char* logged;
    };
    // The bodies of the first three rows would make a valid banner list, so empty lists prove that
    // the body of a failed request is ignored. The slow row waits 2000 ms against the client's
    // limit of 500 ms.
    const Case cases[] = {
        {"an error status", {503, "4#5"}, "answered 503"},
        {"a not-found page", {404, "4#5"}, "answered 404"},
        {"a slow server", {200, "4#5", 2000}, "/sdk/"},
        {"an answer too long", {200, std::string(100 * 1024, '4')}, "longer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* path : {CurlAdConfig::kTestTextPath, CurlAdConfig::kBannerPath, CurlAdConfig::kInterstitialPath,
                                 CurlAdConfig::kRewardedPath})
            server.script(path, c.script);
        LogCapture log;
        // The blank text equals the body served in the first three rows, so nativeAdBlank() would
        // turn true if a failed answer were still compared.
        start("4#5");
        for (const AdConfigReply& r : counting->replies) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.text.empty());
        }
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(ads->bannerPriority().empty());
        EXPECT_TRUE(ads->fulladPriority().empty());
        EXPECT_TRUE(ads->videoadPriority().empty());
        EXPECT_EQ(ads->bannerId(), AdEngine::kHostNetwork);
        EXPECT_FALSE(ads->nativeAdBlank());
    }
}

TEST_F(AdEnginePath, ARefusedPortGivesNoAnswer) {
    server.close();  // nothing listens on its port any more
    LogCapture log;
    // close() leaves port_ as it was, so address() still names the port that nobody listens on
    // now.
    start();
    for (const AdConfigReply& r : counting->replies) EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.contains("/sdk/banner.aspx"));
    EXPECT_TRUE(ads->bannerPriority().empty());
    EXPECT_EQ(ads->bannerId(), AdEngine::kHostNetwork);
}

TEST_F(AdEnginePath, TheTestTextDecidesWhetherTheHostBannerIsBlank) {
    struct Case {
        const char* served;
        const char* configured;
        bool blank;
    };
    const Case cases[] = {{"blank-me", "blank-me", true}, {"show", "blank-me", false}, {"", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served);
        server.script(CurlAdConfig::kTestTextPath, {200, c.served});
        start(c.configured);
        EXPECT_EQ(ads->nativeAdBlank(), c.blank);
    }
}

TEST_F(CurlAdConfigFixture, PostsTheIdentityUrlEncodedAndComplete) {
    AdServer address = server.address();
    address.appId = "app 7&x=1";
    CurlAdConfig client(address);
    AdIdentity id;
    id.deviceId = "dev+1";
    id.versionName = "1.0 beta";
    id.osVersion = "Linux 6.1 #1 SMP";
    id.model = "Pixel 7 & Co";
    id.appName = "Quillmead=farm";
    id.language = "Español";
    client.begin(id);
    // With all four answers in, all four requests have been recorded, so seen() below is complete.
    ASSERT_EQ(takeAll(client).size(), 4u);

    // The values after decoding. AppId comes from the server address, the other six from the
    // identity.
    const std::multimap<std::string, std::string> expected = {
        {"id", "dev+1"},         {"AppId", "app 7&x=1"},       {"appver", "1.0 beta"}, {"osver", "Linux 6.1 #1 SMP"},
        {"model", "Pixel 7 & Co"}, {"appname", "Quillmead=farm"}, {"language", "Español"}};
    std::map<std::string, std::string> methods;
    for (const auto& s : server.seen()) {
        methods[s.path] = s.method;
        // The test text is fetched with GET and carries no form to check.
        if (s.method != "POST") continue;
        SCOPED_TRACE(s.path);
        EXPECT_EQ(s.params, expected);
        EXPECT_EQ(s.contentType, "application/x-www-form-urlencoded");
        // Every value arrives escaped: nothing in it can start another field.
        EXPECT_EQ(s.body.find(' '), std::string::npos) << s.body;
        // Seven fields need six "&" and seven "=". The "&" in "Pixel 7 & Co" or the "=" in
        // "Quillmead=farm" would raise the count if it arrived unescaped.
        EXPECT_EQ(std::count(s.body.begin(), s.body.end(), '&'), 6) << s.body;
        EXPECT_EQ(std::count(s.body.begin(), s.body.end(), '='), 7) << s.body;
    }
    EXPECT_EQ(methods, (std::map<std::string, std::string>{{CurlAdConfig::kTestTextPath, "GET"},
                                                           {CurlAdConfig::kBannerPath, "POST"},
                                                           {CurlAdConfig::kInterstitialPath, "POST"},
                                                           {CurlAdConfig::kRewardedPath, "POST"}}));
}

TEST_F(CurlAdConfigFixture, WithoutAConfiguredAppIdTheIdentitysIsPosted) {
    // address() sets no appId, which is what makes the client use the one from the identity.
    CurlAdConfig client(server.address());
    AdIdentity id;
    id.appId = "from-identity";
    client.begin(id);
    ASSERT_EQ(takeAll(client).size(), 4u);
    for (const auto& s : server.seen())
        if (s.method == "POST") {
            EXPECT_EQ(s.params.find("AppId")->second, "from-identity");
        }
}

TEST_F(CurlAdConfigFixture, NeitherBeginNorTakeWaitsForTheServer) {
    server.hold();
    server.script(CurlAdConfig::kBannerPath, {200, "4"});
    AdServer patient = server.address();
    // Ten times the usual limit, so that the held requests are still open when release() comes.
    patient.totalMs = 5000;
    CurlAdConfig slowClient(patient);
    slowClient.begin(AdIdentity{});
    for (int i = 0; i < 200 && server.seen().size() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.seen().size(), 4u);  // all four are out together, none answered
    // The requests are known to be open at this point, so take() has to come back empty instead of
    // blocking.
    EXPECT_FALSE(slowClient.take());
    server.release();
    auto got = takeAll(slowClient);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[Ask::Banner].ok);
    EXPECT_EQ(got[Ask::Banner].text, "4");
    EXPECT_FALSE(slowClient.take());  // each answer once
}

TEST_F(CurlAdConfigFixture, AnswersOfAnEarlierStartOrAfterShutdownAreDropped) {
    AdServer patient = server.address();
    patient.totalMs = 10000;
    // seen_ is never cleared, so the counts add up over both clients: 4, 8, 12 and 16 after the
    // four starts.
    auto waitSeen = [&](size_t n) {
        for (int i = 0; i < 400 && server.seen().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(server.seen().size(), n);
    };
    server.hold();
    {
        // The destructor runs with four requests unanswered; their replies must not reach anyone.
        CurlAdConfig gone(patient);
        gone.begin(AdIdentity{});
        waitSeen(4);
    }  // leaves while the server still holds its answers
    server.release();

    CurlAdConfig client(patient);
    server.script(CurlAdConfig::kBannerPath, {200, "4"});
    client.begin(AdIdentity{});  // answered, never taken
    waitSeen(8);
    // Gives the "4" answers time to reach the client, so that the next begin() finds finished
    // replies to discard, not only open requests.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.hold();
    client.begin(AdIdentity{});  // out while held, then dropped by the next start
    waitSeen(12);
    server.release();
    // The requests still held copied the "4" script on arrival, so a banner answer of "5" can only
    // belong to the last start.
    server.script(CurlAdConfig::kBannerPath, {200, "5"});
    client.begin(AdIdentity{});
    waitSeen(16);
    // A vector rather than takeAll()'s map, so that a stale reply would show up as a fifth entry.
    std::vector<AdConfigReply> got;
    for (int i = 0; i < 300 && got.size() < 4; ++i) {
        while (auto r = client.take()) got.push_back(*r);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Leaves late answers of the earlier starts time to turn up before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (auto r = client.take()) got.push_back(*r);
    ASSERT_EQ(got.size(), 4u);  // the last start's four, nothing of the earlier ones
    for (const AdConfigReply& r : got) {
        EXPECT_TRUE(r.ok);
        if (r.ask == Ask::Banner) {
            EXPECT_EQ(r.text, "5");
        }
    }
}

// Over https the server's certificate is checked: one signed by nobody the system trusts is refused.
TEST(CurlAdConfigHttps, ASelfSignedServerIsNotBelieved) {
    Log::setQuiet(true);
    TempDir dir;
    const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                             "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                             " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    int hits = 0;
    // The handler runs only after a completed TLS handshake, so the count shows whether the client
    // sent its request in spite of the certificate.
    server.Post(CurlAdConfig::kBannerPath, [&](const httplib::Request&, httplib::Response& r) {
        ++hits;
        r.set_content("4", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    for (int i = 0; i < 200 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    AdServer address{"127.0.0.1", port};
    address.connectMs = address.totalMs = 2000;
    CurlAdConfig client(address);
    LogCapture log;
    client.begin(AdIdentity{});
    auto got = takeAll(client);
    // Stopped and joined before the assertions: an ASSERT that returned with the thread still
    // joinable would end the whole test program.
    server.stop();
    thread.join();
    ASSERT_EQ(got.size(), 4u);
    for (const auto& [ask, r] : got) EXPECT_FALSE(r.ok);
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(log.contains("certificate")) << (log.lines().empty() ? "" : log.lines().front());
}

TEST(CurlAdConfigAddress, PlainHttpOnlyOnThisMachine) {
    struct Case {
        AdServer server;
        const char* url;  // "" refused
    };
    const Case cases[] = {
        {{"ads.example.com"}, "https://ads.example.com"},
        {{"ads.example.com", 8443}, "https://ads.example.com:8443"},
        {{"127.0.0.1", 8080, false}, "http://127.0.0.1:8080"},
        {{"::1", 8080, false}, "http://[::1]:8080"},
        {{"localhost", 0, false}, "http://localhost"},
        {{"ads.example.com", 0, false}, ""},
        {{"10.0.0.1", 0, false}, ""},
        {{"ads.example.com/evil?x="}, ""},
        {{"user@ads.example.com"}, ""},
        {{""}, ""},
        {{"ads.example.com", 70000}, ""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(CurlAdConfig::baseUrl(c.server, &why), c.url) << c.server.host;
        // A refusal returns an empty URL and must give its reason in why.
        if (!*c.url) {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(CurlAdConfigAddress, ARefusedAddressSendsNothingAndAnswersEveryRequestAsFailed) {
    Log::setQuiet(true);
    LogCapture log;
    // Plain http to another machine, which baseUrl() refuses. Four failed replies still come, so a
    // caller that counts to four is not left waiting.
    CurlAdConfig client(AdServer{"ads.example.com", 0, false});
    client.begin(AdIdentity{});
    std::vector<AdConfigReply> got;
    while (auto r = client.take()) got.push_back(*r);  // at once: there is nothing to wait for
    ASSERT_EQ(got.size(), 4u);
    for (const AdConfigReply& r : got) EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.contains("only over https"));
}

} // namespace
} // namespace qm
