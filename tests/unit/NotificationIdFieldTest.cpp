#include <gtest/gtest.h>

#include <memory>

#include "TestAssets.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"

using namespace qm;

namespace {

// Something that schedules a host notification under an id of its scene.
struct Notifier : Component {
    int notiId = 2001;
    void describe(Fields& f) override { f.notificationId("notiId", notiId); }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
}

} // namespace

TEST(NotificationIdFieldTest, TwoObjectsOfASceneMayNotScheduleTheSameId) {
    Log::setQuiet(true);
    TestAssets assets;
    struct Case {
        const char* roots;
        const char* problem;  // part of the one problem line, or null for none
    } cases[] = {
        {R"([{"name": "a", "components": [{"type": "Notifier", "notiId": 2001}]},
             {"name": "b", "components": [{"type": "Notifier", "notiId": 2002}]}])", nullptr},
        {R"([{"name": "a", "components": [{"type": "Notifier", "notiId": 2001}]},
             {"name": "b", "children": [{"name": "c", "components": [{"type": "Notifier", "notiId": 2001}]}]}])",
         "b/c: Notifier: notification id 2001 (notiId) is also scheduled by a: Notifier"},
        // The default counts as much as a written id.
        {R"([{"name": "a", "components": [{"type": "Notifier"}]},
             {"name": "b", "components": [{"type": "Notifier", "notiId": 2001}]}])",
         "b: Notifier: notification id 2001 (notiId) is also scheduled by a: Notifier"},
        {R"([{"name": "a", "components": [{"type": "Notifier", "notiId": 0}]}])", "a: Notifier: field notiId is not a notification id"},
        {R"([{"name": "a", "components": [{"type": "Notifier", "notiId": "2001"}]}])", "a: Notifier: field notiId is not a number"},
    };
    for (const Case& c : cases) {
        assets.scene("s", std::string(R"({"roots": )") + c.roots + "}");
        // A fresh engine per case, and the same scene twice: ids are counted per validation.
        Engine eng(assets.dir(), 1);
        std::string err;
        ASSERT_TRUE(eng.loadAssets(&err)) << err;
        eng.registry().add<Notifier>("Notifier");
        for (int round = 0; round < 2; ++round) {
            auto problems = eng.validateScene("s");
            if (!c.problem) {
                EXPECT_TRUE(problems.empty()) << joined(problems);
                continue;
            }
            bool found = false;
            for (auto& p : problems) found = found || p.find(c.problem) != std::string::npos;
            EXPECT_TRUE(found) << c.problem << "\n" << joined(problems);
        }
    }
}
