#include "moderation/ban_notices.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

using K = BanNoticeKind;

TEST(BanNotices, BothServerFamiliesAreReadByTheLineShape) {
    struct Case {
        const char* text;
        BanNotice notice;
    };
    const Case cases[] = {
        // the documented forms
        {"bob was banned by Op (spam).", {K::Ban, "bob"}},
        {"bob was banned by Op.", {K::Ban, "bob"}},
        {"bob was unbanned by Op.", {K::Unban, "bob"}},
        {"bob was kicked by Op (bye).", {K::Kick, "bob"}},
        {"bob is your new designated heir.", {K::Heir, "bob"}},
        // the other family's
        {"bob has been banned by Op (spam).", {K::Ban, "bob"}},
        {"bob has been banned by Op.", {K::Ban, "bob"}},
        {"bob has been kicked by Op (bye).", {K::Kick, "bob"}},
        {"bob has been kicked by Op.", {K::Kick, "bob"}},
        {"bob is no longer banned from this channel.", {K::Unban, "bob"}},
        {"bob was kicked out of the channel by Op (spam, flood).", {K::Kick, "bob"}},
        // names as the servers write them; Diablo II users by their account
        {"Char*Pest was banned by *Op (x).", {K::Ban, "Pest"}},
        {"*Pest was unbanned by *Op.", {K::Unban, "Pest"}},
        {"* was banned by Op.", {}},
        {"[xyz]bob@Azeroth was banned by Op.", {K::Ban, "[xyz]bob@Azeroth"}},
        // reasons are user text: only the shape at the start counts
        {"bob was kicked by Op (carol was banned by Op).", {K::Kick, "bob"}},
        {"carol has been kicked by Op (dave has been banned by x).", {K::Kick, "carol"}},
        {"Users in channel x: bob was banned by", {}},
        {"You were banned by Op.", {}},
        {" bob was banned by Op.", {}},
        {"bob was banned by ", {}},
        {"bob was banned", {}},
        {"bob", {}},
        {"", {}},
        {"That user is not logged on.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const BanNotice got = readBanNotice(c.text);
        EXPECT_EQ(got.kind, c.notice.kind);
        EXPECT_EQ(got.name, c.notice.name);
    }
}

}  // namespace
}  // namespace quarvel
