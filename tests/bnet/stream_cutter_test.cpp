/*
 * Tests for BnetStreamCutter and StreamFramer, which take arbitrary byte chunks and hand each
 * complete length-prefixed packet to a callback, keeping any unfinished tail buffered. Each test
 * builds a Harness whose callback records every packet and can then run a test-supplied action, so
 * tests can feed or reset the cutter from inside its own handler. The cases cover splits at every
 * byte, a length field smaller than the header (which gives Broken and empties the buffer), reset,
 * re-entrant feeds that queue behind waiting bytes, and a throwing handler. The BNLS layout, with
 * the length first and a three-byte header, is also covered.
 */
#include "bnet/stream_cutter.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/bytes.h"

namespace quarvel {
namespace {

using test::Bytes;
using test::hexBytes;

// Each constant is a whole packet whose third and fourth bytes are its total length,
// little-endian, header included: 4 for the bare keep-alive, 0x0A for the 10-byte chat packet, 8
// for the ping.
const std::string kKeepAlive = hexBytes("FF 00 04 00");
const std::string kChat = hexBytes("FF 0F 0A 00 01 02 03 04 05 00");
const std::string kPing = hexBytes("FF 25 08 00 78 56 34 12");

// Collects what the cutter hands on; onPacket lets a test act from inside the handler.
struct Harness {
    std::vector<Bytes> packets;
    std::function<void(std::string_view)> onPacket;
    // The lambda captures this, so a copied or moved Harness would still record into the original
    // object's vectors.
    BnetStreamCutter cutter{[this](std::string_view packet) {
        packets.emplace_back(packet);
        if (onPacket) onPacket(packet);
    }};

    void feedAll(const std::vector<std::string>& chunks) {
        // Every chunk must come back Ok; a Broken result fails the test here.
        for (const std::string& chunk : chunks) EXPECT_EQ(cutter.feed(chunk), CutOutcome::Ok);
    }
};

TEST(BnetStreamCutterTest, CutsWholePacketsAsSoonAsTheyAreComplete) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<Bytes> packets;
        std::size_t buffered;
    };
    // The length 0x8004 (32772) has its top bit set, so a length read as signed 16 bits would go
    // negative; the four header bytes replace the first four of big, which keeps the total at
    // 0x8004.
    const std::string big(0x8004, 'x');
    const std::string bigPacket = hexBytes("FF 0F 04 80") + big.substr(4);
    // Expected buffered counts follow from the lengths, e.g. kPing plus 3 bytes of kChat leaves 3
    // bytes waiting, and the FFFF header plus 100 bytes leaves all 104.
    const Case cases[] = {
        {"two packets in one chunk", {kChat + kPing}, {kChat, kPing}, 0},
        {"one packet in two chunks", {kChat.substr(0, 6), kChat.substr(6)}, {kChat}, 0},
        {"lone keep-alive is handed on at once", {kKeepAlive}, {kKeepAlive}, 0},
        {"packet then the start of the next", {kPing + kChat.substr(0, 3)}, {kPing}, 3},
        {"header not yet complete", {hexBytes("FF 0F 0A")}, {}, 3},
        {"length FFFF waits for its bytes", {hexBytes("FF 0F FF FF") + std::string(100, 'x')}, {}, 104},
        {"length above 7FFF is unsigned",
         {bigPacket.substr(0, 0x8000), bigPacket.substr(0x8000)},
         {bigPacket},
         0},
        {"no 0xFF test here", {hexBytes("00 01 05 00 41")}, {hexBytes("00 01 05 00 41")}, 0},
        {"empty chunk", {""}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.feedAll(c.chunks);
        EXPECT_EQ(h.packets, c.packets);
        EXPECT_EQ(h.cutter.buffered(), c.buffered);
    }
}

TEST(BnetStreamCutterTest, SplitAtAnyByteGivesTheSamePackets) {
    const std::string stream = kKeepAlive + kChat + kPing;
    const std::vector<Bytes> expected = {kKeepAlive, kChat, kPing};
    // The split runs from 0 to the full size inclusive, so one of the two chunks is empty at
    // either end: 23 splits of the 22-byte stream.
    for (std::size_t at = 0; at <= stream.size(); ++at) {
        SCOPED_TRACE(at);
        Harness h;
        h.feedAll({stream.substr(0, at), stream.substr(at)});
        EXPECT_EQ(h.packets, expected);
    }
    Harness oneByOne;
    for (char byte : stream) oneByOne.feedAll({std::string(1, byte)});
    EXPECT_EQ(oneByOne.packets, expected);
}

// A length below 4 would never shrink the buffer; the stream is out of step.
TEST(BnetStreamCutterTest, LengthBelowFourBreaksTheStream) {
    for (const char* length : {"00 00", "01 00", "03 00"}) {
        SCOPED_TRACE(length);
        Harness h;
        const std::string bad = hexBytes(std::string("FF 0F ") + length) + "trailing";
        // kPing is handed on before the bad header is reached; the bad header and the trailing
        // bytes are then discarded.
        EXPECT_EQ(h.cutter.feed(kPing + bad), CutOutcome::Broken);
        EXPECT_EQ(h.packets, std::vector<Bytes>{kPing});
        EXPECT_EQ(h.cutter.buffered(), 0u);

        // After Broken the cutter starts afresh at the next byte it receives.
        EXPECT_EQ(h.cutter.feed(kChat), CutOutcome::Ok);
        EXPECT_EQ(h.packets, (std::vector<Bytes>{kPing, kChat}));
    }
}

TEST(BnetStreamCutterTest, ResetDropsAPartialPacket) {
    Harness h;
    h.feedAll({kChat.substr(0, 7)});
    h.cutter.reset();
    EXPECT_EQ(h.cutter.buffered(), 0u);
    h.feedAll({kPing});
    EXPECT_EQ(h.packets, std::vector<Bytes>{kPing});
}

// A handler that ends up feeding the cutter again must not overtake the packets still waiting.
TEST(BnetStreamCutterTest, BytesFedFromInsideTheHandlerQueueBehind) {
    Harness h;
    h.onPacket = [&](std::string_view packet) {
        if (Bytes(packet) != Bytes(kChat)) return;
        // kPing is still waiting in this feed, so the keep-alive and the two ping bytes fed here
        // go behind it; the unchanged packet count shows nothing was handed on during the nested
        // call.
        EXPECT_EQ(h.cutter.feed(kKeepAlive + kPing.substr(0, 2)), CutOutcome::Ok);
        EXPECT_EQ(h.packets.size(), 1u);
    };
    h.feedAll({kChat + kPing});
    EXPECT_EQ(h.packets, (std::vector<Bytes>{kChat, kPing, kKeepAlive}));
    // The two leading bytes of kPing stay buffered, because they were appended after the
    // keep-alive.
    EXPECT_EQ(h.cutter.buffered(), 2u);
}

TEST(BnetStreamCutterTest, ResetFromInsideTheHandler) {
    struct Case {
        const char* name;
        bool feedAfterReset;
        std::vector<Bytes> packets;
    };
    const Case cases[] = {
        {"connection closed by the handler", false, {kChat}},
        {"closed and the next connection's bytes arrive", true, {kChat, kKeepAlive}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.onPacket = [&](std::string_view packet) {
            if (Bytes(packet) != Bytes(kChat)) return;
            // The reset drops the kPing still waiting and its partial copy, so neither is handed
            // on after the handler returns.
            h.cutter.reset();
            if (c.feedAfterReset) {
                // Bytes fed after the reset count as a fresh stream, and the keep-alive is handed
                // on once the handler returns.
                EXPECT_EQ(h.cutter.feed(kKeepAlive), CutOutcome::Ok);
            }
        };
        h.feedAll({kChat + kPing + kPing.substr(0, 3)});
        EXPECT_EQ(h.packets, c.packets);
        EXPECT_EQ(h.cutter.buffered(), 0u);
    }
}

TEST(BnetStreamCutterTest, AThrowingHandlerDoesNotWedgeTheCutter) {
    Harness h;
    h.onPacket = [](std::string_view packet) {
        if (Bytes(packet) == Bytes(kChat)) throw std::runtime_error("handler failed");
    };
    // The exception leaves feed after kChat; kPing stays buffered and is handed on at the next
    // feed, ahead of the keep-alive.
    EXPECT_THROW((void)h.cutter.feed(kChat + kPing), std::runtime_error);
    h.feedAll({kKeepAlive});
    EXPECT_EQ(h.packets, (std::vector<Bytes>{kChat, kPing, kKeepAlive}));
}

// The BNLS stream uses the same framer: length first, three header bytes, the same guard against
// re-entry.
TEST(StreamFramerTest, BnlsFormat) {
    // BNLS length is the first two bytes, little-endian and counting the three-byte header: 7 for
    // authorize, 3 for the keep-alive.
    const std::string authorize = hexBytes("07 00 0E 78 56 34 12");
    const std::string keepAlive = hexBytes("03 00 0D");
    std::vector<Bytes> packets;
    StreamFramer framer(kBnlsFrame, [&](std::string_view packet) {
        packets.emplace_back(packet);
        if (Bytes(packet) == Bytes(authorize)) {
            EXPECT_EQ(framer.feed(keepAlive), CutOutcome::Ok);  // queues behind what is buffered
            EXPECT_EQ(packets.size(), 1u);
        }
    });
    const std::string stream = authorize + keepAlive + authorize.substr(0, 2);
    EXPECT_EQ(framer.feed(stream.substr(0, 5)), CutOutcome::Ok);
    // This feed completes authorize; the handler's keep-alive is queued, the streamed keep-alive
    // is handed on, and then the two partial bytes stay buffered.
    EXPECT_EQ(framer.feed(stream.substr(5)), CutOutcome::Ok);
    // The bytes fed from inside wait behind the partial packet that was already buffered.
    EXPECT_EQ(packets, (std::vector<Bytes>{authorize, keepAlive}));
    // 2 partial bytes of authorize plus the 3 queued keep-alive bytes; the queued bytes now read
    // as the body of the partial packet.
    EXPECT_EQ(framer.buffered(), 2u + keepAlive.size());
    framer.reset();
    EXPECT_EQ(framer.feed(hexBytes("02 00 0F")), CutOutcome::Broken);  // length 2 is below the header
    EXPECT_EQ(framer.buffered(), 0u);

    std::vector<Bytes> afterReset;
    StreamFramer resetting(kBnlsFrame, [&](std::string_view packet) {
        afterReset.emplace_back(packet);
        resetting.reset();  // a handler that ends the connection: nothing buffered before is handed on
    });
    // Only the first keep-alive is handed on; the reset inside the handler drops the authorize and
    // the second keep-alive.
    EXPECT_EQ(resetting.feed(keepAlive + authorize + keepAlive), CutOutcome::Ok);
    EXPECT_EQ(afterReset, std::vector<Bytes>{keepAlive});
    EXPECT_EQ(resetting.buffered(), 0u);
}

}  // namespace
}  // namespace quarvel
