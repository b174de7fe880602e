// A Warcraft III bot over real loopback sockets against the fake chat and BNLS servers with their clan
// side: it logs on, receives its clan and member list, answers invitations with the server's cookie and
// hears of its clan's end. The clan tag comes in both forms servers send a short tag in.
#include <QTest>

#include "../app/live_bot.h"
#include "fakes/loopback/fake_bncs_server.h"
#include "fakes/loopback/fake_bnls_server.h"
#include "fakes/loopback/fake_clan_server.h"

using namespace quarvel;
using namespace quarvel::test;

namespace {

// Every wait allows up to 15000 ms, since logon runs over real sockets through two servers.
constexpr int kWaitMs = 15000;

// Joins name/rank pairs with single spaces so the whole list order can be compared as one string.
std::string names(const std::vector<ClanListItem>& items) {
    std::string out;
    for (const ClanListItem& i : items) out += (out.empty() ? "" : " ") + i.name + "/" + i.rank;
    return out;
}

}  // namespace

class ClanEndToEndTest : public QObject {
    Q_OBJECT

  private slots:
    // The two rows send the clan's short tag once with its padding zeros before the letters and
    // once after. The bot must report the same clan QRV either way.
    void frozenThroneBotJoinsItsClanAndAnswersInvitations_data() {
        QTest::addColumn<bool>("zerosFirst");
        QTest::newRow("short tag with its zeros first") << true;
        QTest::newRow("short tag with its zeros after the letters") << false;
    }

    void frozenThroneBotJoinsItsClanAndAnswersInvitations() {
        QFETCH(bool, zerosFirst);
        LiveBot live;
        BnlsScenario b;
        // The BNLS server insists on product id 8. The chat server is then given the BNLS checksum
        // and exe version and info, so only values that came through BNLS pass its check.
        b.expectedProductId = 8;
        FakeBnlsServer bnls(b);
        BncsScenario s;
        s.product = "W3XP";
        s.accountName = "QuarvelBot";
        s.password = "Sesame";
        s.cdKeys = {"922X947Y4EEHVHJ7DXFPW8X4NF", "G489ZV9YBGXJCJCYMD8E7NXMHV"};
        s.expectedChecksum = b.checksum;
        s.expectedExeVersion = b.exeVersion;
        s.expectedExeInfo = b.exeInfo;
        s.replyChunkSize = 5;  // every reply arrives in pieces
        FakeBncsServer server(s);
        ClanScenario c;
        // Own rank 3 is what produces "You are a Shaman" below.
        c.ownRank = 3;
        // Ranks 4, 2, 1 and 0 arrive out of order. The list must show them as Chieftan, Grunt,
        // Peon, then probation peon.
        c.members = {{"Ann", 1, 1, ""}, {"Chief", 4, 2, ""}, {"Newbie", 0, 1, ""}, {"Ben", 2, 0, ""}};
        c.zerosFirst = zerosFirst;
        FakeClanServer clan(server, c);
        // AutoClanRank=True makes the bot give the chieftan bot access from the member list; that
        // is what the "Added (Chief)" line below checks.
        live.start("BNLSServer=127.0.0.1\r\n[Clan]\r\nAutoClanRank=True\r\n",
                   "username=QuarvelBot\r\npassword=Sesame\r\ncdkey=922X-947Y-4EEH-VHJ7-DXFP-W8X4-NF\r\n"
                   "expkey=G489ZV9YBGXJCJCYMD8E7NXMHV\r\nproduct=PX3W\r\nusebnls=True\r\n",
                   BotOptions{{}, server.port(), bnls.port()});
        live.bot->mnuConnect();

        QVERIFY2(QTest::qWaitFor([&] { return live.hasLine("[Clan] Your clan has 4 members."); }, kWaitMs),
                 live.console().c_str());
        QVERIFY(live.hasLine("[Clan] You are a Shaman in Clan QRV."));
        // Logging on asks for the member list exactly once.
        QCOMPARE(clan.memberListRequests(), 1);
        QCOMPARE(names(live.bot->clanList().items()),
                 std::string("Chief/Chieftan Ben/Grunt Ann/Peon Newbie/Peon(Probation Period)"));
        QVERIFY(live.hasLine(">>[Clan] Added (Chief) to Bot - Chieftan Access"));

        // Entering chat declines every invitation until the owner says otherwise.
        clan.inviteToJoin("Quarvel Clan", "Chief");
        QVERIFY(QTest::qWaitFor([&] { return clan.answers().size() == 1; }, kWaitMs));
        // Answer 4 is the decline given while auto-accept is off.
        QCOMPARE(int(clan.answers()[0].answer), 4);
        QVERIFY(live.hasLine(">>[Clan] You have declined the invitation."));

        live.bot->inputLine("/acceptinvite");
        QVERIFY(live.hasLine("Now auto-accepting all invites."));
        // After /acceptinvite, an invitation to create a clan is accepted, with answer 6 and
        // packet id 0x72. The answer carries back the inviter and the tag as the server sent them.
        clan.inviteToCreate("New Clan", "Ann");
        QVERIFY(QTest::qWaitFor([&] { return clan.answers().size() == 2; }, kWaitMs));
        QVERIFY(live.hasLine(">>[Clan] Invited by: Ann; inviting 4 total users."));
        const InvitationAnswer& created = clan.answers()[1];
        QCOMPARE(int(created.id), 0x72);
        QCOMPARE(int(created.answer), 6);
        QCOMPARE(created.inviter, std::string("Ann"));
        QCOMPARE(created.tag, std::string("QRV"));
        // Both fake servers record any malformed or unexpected packet as a fault, so an empty list
        // means every reply matched what they expected.
        QVERIFY2(clan.faults().isEmpty(), qPrintable(clan.faults().join("; ")));
        QVERIFY2(server.faults().isEmpty(), qPrintable(server.faults().join("; ")));

        // The owner asks for the list again.
        live.bot->inputLine("/refreshclanlist");
        // /refreshclanlist must send a second member-list request.
        QVERIFY(QTest::qWaitFor([&] { return clan.memberListRequests() == 2; }, kWaitMs));

        clan.disband();
        QVERIFY(
            QTest::qWaitFor([&] { return live.hasLine("[Clan] Your clan has been disbanded."); }, kWaitMs));
        QVERIFY(live.bot->clanList().items().empty());
        // A disbanded clan must empty the list, and no packet along the way may fall through to
        // the unknown-packet report.
        QVERIFY2(live.console().find("Unknown packet ID") == std::string::npos, live.console().c_str());
        live.bot->shutdown();
    }
};

QTEST_GUILESS_MAIN(ClanEndToEndTest)
#include "clan_e2e_test.moc"
