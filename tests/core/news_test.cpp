/*
 * Tests News, whose getNewsFromInet asks the first news server through the fake HTTP client and
 * asks the second if that fails or answers empty. It shows the text in yellow, or red failure
 * lines. Each answer is fed in by hand with FakeHttp::answer, so the test decides when a download
 * ends.
 */
#include "core/news.h"

#include <gtest/gtest.h>

#include <optional>

#include "console_harness.h"

namespace quarvel::test {
namespace {

using namespace colors;

// news comes after http and, through the base, after console and settings, so all three exist when
// it is built.
struct NewsHarness : ConsoleHarness {
    FakeHttp http;
    News news{http, console, settings};
    std::vector<Line> shown() const { return view.linesWithoutStamps(); }
};

TEST(News, FromTheSecondServerOrNone) {
    struct Case {
        const char* name;
        HttpResult first, second;
        std::vector<Line> after;
    };
    // An empty body from the first server counts as a failure and moves on to the second. A failed
    // second answer shows the failure line even though it has a body.
    const Case cases[] = {
        {"first answers", {true, "Hello owners"}, {}, {{{"News: ", Yellow}}, {{"Hello owners", Yellow}}}},
        {"empty body counts as unreachable",
         {true, ""},
         {true, "Second"},
         {{{"Unable to contact Quarvel news server 1.", Red}}, {{"News: ", Yellow}}, {{"Second", Yellow}}}},
        {"both fail",
         {false, ""},
         {false, "error page"},
         {{{"Unable to contact Quarvel news server 1.", Red}},
          {{"Unable to contact either Quarvel news server.", Red}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewsHarness h;
        h.news.getNewsFromInet();
        h.http.answer(c.first);
        h.http.answer(c.second);
        auto lines = h.shown();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), (Line{{"Attempting to download news...", White}}));
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.after);
    }
}

// With both addresses empty, no request is made and the final failure line is already shown.
TEST(News, EmptyAddressesCountAsUnreachable) {
    NewsHarness h;
    h.settings.NewsServer1.clear();
    h.settings.NewsServer2.clear();
    h.news.getNewsFromInet();
    EXPECT_TRUE(h.http.requested.empty());
    EXPECT_EQ(h.shown().back(), (Line{{"Unable to contact either Quarvel news server.", Red}}));
}

// A second request cancels the one running. Destroying a News removes its pending download, while
// the other News still gets its answer.
TEST(News, ANewRequestOrTheEndDropsTheOneRunning) {
    NewsHarness h;
    h.news.getNewsFromInet();
    h.news.getNewsFromInet();
    EXPECT_EQ(h.http.cancels, 1);
    EXPECT_EQ(h.http.pending.size(), 1u);

    std::optional<News> owner(std::in_place, h.http, h.console, h.settings);
    owner->getNewsFromInet();
    EXPECT_EQ(h.http.pending.size(), 2u);
    owner.reset();  // its download can no longer call back into it
    EXPECT_EQ(h.http.pending.size(), 1u);
    h.http.answer({true, "still here"});
    EXPECT_EQ(h.shown().back(), (Line{{"still here", Yellow}}));
}

}  // namespace
}  // namespace quarvel::test
