/*
 * Tests PacketBuffer, which collects a packet body from little-endian fields and strings and then
 * frames it for one of two sockets. A BNCS frame is FF, id and a 16-bit length that counts its 4
 * header bytes; a BNLS frame is a 16-bit length counting its 3 header bytes, then the id. Each
 * send empties the body, even when it is refused because the socket is not connected or the frame
 * would not fit the length field.
 */
#include "bnet/packet_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/bytes.h"
#include "fakes/fake_transport.h"

namespace quarvel {
namespace {

using test::asBytes;
using test::Bytes;
using test::FakeTransport;
using test::hexBytes;

// Both fakes start connected. They are declared before buffer so they exist when buffer is built
// from them.
struct Sockets {
    Sockets() {
        bnet.setState(SocketState::Connected);
        bnls.setState(SocketState::Connected);
    }
    FakeTransport bnet;
    FakeTransport bnls;
    PacketBuffer buffer{bnet, bnls};
};

TEST(PacketBufferTest, InsertsAppendTheirWireBytes) {
    struct Case {
        const char* name;
        std::function<void(PacketBuffer&)> insert;
        std::string body;
    };
    const std::vector<std::string> names = {"a", "", "bc"};
    // Numbers are written little-endian, so negative values appear in two's complement: -32768
    // becomes 00 80. NT strings end with one zero byte, non-NT strings are copied as they are, and
    // an array is its strings each ending in zero, with no extra end marker.
    const Case cases[] = {
        {"byte 0", [](PacketBuffer& b) { b.InsertByte(0); }, hexBytes("00")},
        {"byte 255", [](PacketBuffer& b) { b.InsertByte(255); }, hexBytes("FF")},
        {"word 1", [](PacketBuffer& b) { b.InsertWORD(1); }, hexBytes("01 00")},
        {"word -1", [](PacketBuffer& b) { b.InsertWORD(-1); }, hexBytes("FF FF")},
        {"word -32768", [](PacketBuffer& b) { b.InsertWORD(-32768); }, hexBytes("00 80")},
        {"word 0x1234", [](PacketBuffer& b) { b.InsertWORD(0x1234); }, hexBytes("34 12")},
        {"dword 1", [](PacketBuffer& b) { b.InsertDWORD(1); }, hexBytes("01 00 00 00")},
        {"dword -1", [](PacketBuffer& b) { b.InsertDWORD(-1); }, hexBytes("FF FF FF FF")},
        {"dword 0x12345678", [](PacketBuffer& b) { b.InsertDWORD(0x12345678); }, hexBytes("78 56 34 12")},
        {"dword 0x80000000", [](PacketBuffer& b) { b.InsertDWORD(0x80000000u); }, hexBytes("00 00 00 80")},
        {"empty NT string", [](PacketBuffer& b) { b.InsertNTString(""); }, hexBytes("00")},
        {"NT string", [](PacketBuffer& b) { b.InsertNTString("abc"); }, hexBytes("61 62 63 00")},
        {"8-bit text stays one byte a character", [](PacketBuffer& b) { b.InsertNTString("\xE9t\xE9"); },
         hexBytes("E9 74 E9 00")},
        {"empty non-NT string", [](PacketBuffer& b) { b.InsertNonNTString(""); }, ""},
        {"product code in wire order", [](PacketBuffer& b) { b.InsertNonNTString("RATS"); },
         hexBytes("52 41 54 53")},
        {"binary blob with zero bytes", [](PacketBuffer& b) { b.InsertNonNTString(hexBytes("00 FF 00")); },
         hexBytes("00 FF 00")},
        {"string array", [&](PacketBuffer& b) { b.InsertNTStringArray(names); },
         hexBytes("61 00 00 62 63 00")},
        {"string array from a braced list",
         [](PacketBuffer& b) {
             b.InsertNTStringArray({"x", "y"});
         },
         hexBytes("78 00 79 00")},
        {"empty string array", [](PacketBuffer& b) { b.InsertNTStringArray(std::vector<std::string>{}); },
         ""},
        {"fields in call order",
         [](PacketBuffer& b) {
             b.InsertDWORD(2);
             b.InsertByte(7);
             b.InsertNTString("x");
             b.InsertWORD(3);
         },
         hexBytes("02 00 00 00 07 78 00 03 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sockets s;
        c.insert(s.buffer);
        EXPECT_EQ(Bytes(s.buffer.pending()), Bytes(c.body));
    }
}

TEST(PacketBufferTest, MakeEncodesWithoutAppending) {
    Sockets s;
    EXPECT_EQ(Bytes(PacketBuffer::MakeWORD(-2)), Bytes(hexBytes("FE FF")));
    EXPECT_EQ(Bytes(PacketBuffer::MakeDWORD(256)), Bytes(hexBytes("00 01 00 00")));
    // MakeDWORD also works through an instance and leaves the pending body untouched.
    EXPECT_EQ(Bytes(s.buffer.MakeDWORD(-1)), Bytes(hexBytes("FF FF FF FF")));
    EXPECT_EQ(s.buffer.pending(), "");
}

TEST(PacketBufferTest, SendsFrameTheBodyOnTheRightSocket) {
    Sockets s;
    EXPECT_EQ(s.buffer.SendBNCSPacket(0x00), SendResult::Sent);
    s.buffer.InsertNTString("hi");
    EXPECT_EQ(s.buffer.SendBNCSPacket(0x0E), SendResult::Sent);
    EXPECT_EQ(s.buffer.SendBNLSPacket(0x10), SendResult::Sent);
    s.buffer.InsertDWORD(1);
    EXPECT_EQ(s.buffer.SendBNLSPacket(0x0E), SendResult::Sent);

    // "hi" plus its terminator is 3 bytes, so the BNCS length is 3 + 4 = 7. The BNLS frame with a
    // 4-byte body is also 7, because its header is 3 bytes.
    EXPECT_EQ(asBytes(s.bnet.sent()),
              (std::vector<Bytes>{hexBytes("FF 00 04 00"), hexBytes("FF 0E 07 00 68 69 00")}));
    EXPECT_EQ(asBytes(s.bnls.sent()),
              (std::vector<Bytes>{hexBytes("03 00 10"), hexBytes("07 00 0E 01 00 00 00")}));
    EXPECT_EQ(s.buffer.pending(), "");
}

TEST(PacketBufferTest, ClearDropsThePendingBody) {
    Sockets s;
    s.buffer.InsertDWORD(5);
    s.buffer.Clear();
    // Only the 4-byte header is counted, so the DWORD inserted before Clear is gone.
    EXPECT_EQ(s.buffer.SendBNCSPacket(0x25), SendResult::Sent);
    EXPECT_EQ(asBytes(s.bnet.sent()), (std::vector<Bytes>{hexBytes("FF 25 04 00")}));
}

// A body built while the socket was down must not stand in front of the next connection's first packet.
TEST(PacketBufferTest, SendOnAClosedSocketSendsNothingAndDropsTheBody) {
    for (SocketState state : {SocketState::Closed, SocketState::Connecting, SocketState::Error}) {
        SCOPED_TRACE(static_cast<int>(state));
        for (bool bncs : {true, false}) {
            SCOPED_TRACE(bncs ? "BNCS" : "BNLS");
            Sockets s;
            FakeTransport& socket = bncs ? s.bnet : s.bnls;
            auto send = [&](uint8_t id) {
                return bncs ? s.buffer.SendBNCSPacket(id) : s.buffer.SendBNLSPacket(id);
            };
            socket.setState(state);
            s.buffer.InsertNTString("home channel");
            EXPECT_EQ(send(0x0C), SendResult::NotConnected);
            EXPECT_TRUE(socket.sent().empty());

            socket.setState(SocketState::Connected);
            s.buffer.InsertDWORD(0);
            // The length is 8, just the header and the new DWORD, so "home channel" was dropped by
            // the refused send. Nothing reaches the other socket.
            EXPECT_EQ(send(0x50), SendResult::Sent);
            EXPECT_EQ(asBytes(socket.sent()), (std::vector<Bytes>{bncs ? hexBytes("FF 50 08 00 00 00 00 00")
                                                                       : hexBytes("07 00 50 00 00 00 00")}));
            EXPECT_TRUE((bncs ? s.bnls : s.bnet).sent().empty());
        }
    }
}

TEST(PacketBufferTest, BodyBeyondTheLengthFieldIsRefused) {
    Sockets s;
    // 0xFFFF - 4 body bytes plus the 4-byte header is exactly 0xFFFF, the largest length the field
    // holds.
    s.buffer.InsertNonNTString(std::string(0xFFFF - 4, 'x'));
    EXPECT_EQ(s.buffer.SendBNCSPacket(0x0E), SendResult::Sent);
    ASSERT_EQ(s.bnet.sent().size(), 1u);
    EXPECT_EQ(Bytes(s.bnet.sent()[0].substr(0, 4)), Bytes(hexBytes("FF 0E FF FF")));

    // One byte more makes the BNCS frame 0x10000 long. For BNLS, 0xFFFF - 2 plus its 3-byte header
    // reaches the same total.
    s.buffer.InsertNonNTString(std::string(0xFFFF - 3, 'x'));
    EXPECT_EQ(s.buffer.SendBNCSPacket(0x0E), SendResult::TooLong);
    s.buffer.InsertNonNTString(std::string(0xFFFF - 2, 'x'));
    EXPECT_EQ(s.buffer.SendBNLSPacket(0x0E), SendResult::TooLong);
    EXPECT_EQ(s.bnet.sent().size(), 1u);
    EXPECT_TRUE(s.bnls.sent().empty());
    // The refused bodies are dropped as well, leaving nothing pending.
    EXPECT_EQ(s.buffer.pending(), "");
}

}  // namespace
}  // namespace quarvel
