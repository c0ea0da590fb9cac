// The link against the simulated printer through the real port library:
// handshake, acknowledgements, resends, frames from the printer and every
// way the printer can misbehave.
#include "tests/drivers/panasonic_link/link_fixture.h"
#include "platform/error_detail.h"

#include "drivers/common/driver_contract.h"
#include "platform/settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillory::test {
namespace {

using sim::HandshakeReply;
using sim::PacketReply;

// The identifier bytes are chosen to differ from the 0x4B that the serial test sees from a
// simulator with default options. They can therefore reach the link, and then both packets, only
// through the handshake reply.
TEST_F(LinkTest, HandshakeGivesTheIdentifierEveryPacketCarries) {
  sim::SimulatorOptions options;
  options.printerId[0] = 0xA5;
  options.printerId[1] = 0x3C;
  auto& printer = StartPrinter(options);

  ASSERT_EQ(LinkOpen(&link_), PRN_OK);
  EXPECT_EQ(link_.connected, 1);
  EXPECT_EQ(link_.portType, 2);
  EXPECT_EQ(link_.sequence, 1);
  EXPECT_EQ(link_.printerId[0], 0xA5);
  EXPECT_EQ(link_.printerId[1], 0x3C);
  // Opening also fills the link's sixteen attribute bytes, so they must hold these values before
  // any packet has been sent.
  EXPECT_EQ(std::vector<uint8_t>(link_.textAttributes, link_.textAttributes + 16),
            (std::vector<uint8_t>{0x0E, 0, 0, 0, 0, 0, 0, 2, 2, 1, 0, 1, 0, 0, 0, 0}));

  EXPECT_EQ(LinkSend(&link_, Packet('D')), PRN_OK);
  EXPECT_EQ(LinkSend(&link_, Packet('B')), PRN_OK);
  EXPECT_EQ(LinkClose(&link_), PRN_OK);

  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(printer.handshakes(), 1);
  for (size_t i = 0; i < packets.size(); ++i) {
    EXPECT_TRUE(packets[i].crcOk);
    EXPECT_TRUE(packets[i].identifierOk);
    // The first packet carries 1 and the second 2: the handshake uses up no sequence number.
    EXPECT_EQ(packets[i].sequence, i + 1);
    EXPECT_EQ(packets[i].printerId[0], 0xA5);
    EXPECT_EQ(packets[i].printerId[1], 0x3C);
  }
  EXPECT_EQ(packets[0].command, "PD");
  EXPECT_EQ(packets[1].command, "PB");
  // The whole list of sleeps is compared, not just a count of one kind, so neither the two sends
  // nor the close may have waited.
  EXPECT_EQ(sleeps_.sleeps(), std::vector<uint32_t>{kHandshakeWaitMs});
}

// Packets 1 to 255 use the numbers 1 to 255, then packets 256 and 257 use 1 and 2, which leaves 3
// for the next one. Zero is skipped.
TEST_F(LinkTest, SequenceRunsOneTo255AndWrapsToOne) {
  auto& printer = StartPrinter();
  ASSERT_EQ(LinkOpen(&link_), PRN_OK);
  // Packet() is called anew on each pass because the sequence number is written into the packet's
  // bytes; one packet sent repeatedly would keep its old number.
  for (int i = 0; i < 257; ++i) ASSERT_EQ(LinkSend(&link_, Packet()), PRN_OK) << "packet " << i;
  EXPECT_EQ(link_.sequence, 3);

  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 257u);
  for (size_t i = 0; i < packets.size(); ++i) {
    // Around the wrap, index 254 gives 255, index 255 gives 1 and index 256 gives 2.
    EXPECT_EQ(packets[i].sequence, i < 255 ? i + 1 : i - 254) << "packet " << i;
    EXPECT_TRUE(packets[i].sequenceOk) << "packet " << i;
  }
  // A resend asked for by the printer is preceded by this wait, so a count of zero shows that the
  // wrap itself caused none.
  EXPECT_EQ(WaitsOf(kResendWaitMs), 0u);
}

TEST_F(LinkTest, ResendRequestedTenTimesFails) {
  sim::SimulatorOptions options;
  options.defaultReply = PacketReply::ResendFrame;
  auto& printer = StartPrinter(options);
  ASSERT_EQ(LinkOpen(&link_), PRN_OK);

  EXPECT_EQ(LinkSend(&link_, Packet()), kLinkNotAcknowledged);
  // The number advances only on an acknowledgement, so the next packet after a failure goes out
  // under the same number.
  EXPECT_EQ(link_.sequence, 1); // never acknowledged, never advanced
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 10u);
  for (const auto& p : packets) EXPECT_EQ(p.sequence, 1);
  // The wait follows every refused attempt, the tenth included, so there are as many waits as
  // arrivals.
  EXPECT_EQ(WaitsOf(kResendWaitMs), 10u);
}

// One packet answered as scripted, then acknowledged if the link sends it
// again; a second packet shows the link and printer still agree afterwards.
TEST_F(LinkTest, RepliesToAPacket) {
  // The script is keyed by arrival, counted from 1, and an arrival it doesn't list is
  // acknowledged. In the first row arrivals 1 and 2 ask for a resend and arrival 3 is
  // acknowledged: three arrivals, two waits, and the sequence moves from 1 to 2. A resend doesn't
  // always mean a wait: garbage and a cut frame are sent again without one, while a short reply or
  // silence costs one.
  const struct {
    const char* name;
    std::map<int, PacketReply> script;
    int result;
    size_t arrivals; // of the first packet
    size_t resendWaits;
    int sequenceAfter;
  } table[] = {
      {"resend frames then acknowledgement",
       {{1, PacketReply::ResendFrame}, {2, PacketReply::ResendFrame}}, PRN_OK, 3, 2, 2},
      {"frame without C stops", {{1, PacketReply::StopFrame}}, kLinkNotAcknowledged, 1, 1, 1},
      {"frame announcing 100 bytes", {{1, PacketReply::OversizeFrame}}, kLinkNotAcknowledged, 1, 0, 1},
      // Neither is an acknowledgement: what came is drained and the packet
      // goes again under the same number.
      {"frame cut short is resent", {{1, PacketReply::TruncatedFrame}}, PRN_OK, 2, 0, 2},
      {"garbage is drained and resent", {{1, PacketReply::Garbage}}, PRN_OK, 2, 0, 2},
      {"short reply is resent", {{1, PacketReply::Short}}, PRN_OK, 2, 1, 2},
      {"silence is resent", {{1, PacketReply::Silent}}, PRN_OK, 2, 1, 2},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    sim::SimulatorOptions options;
    options.script = row.script;
    auto& printer = StartPrinter(options);
    // Each row has a new printer that expects to start at 1, so the link record must start afresh
    // too and not carry over a number or identifier.
    link_ = PanasonicLink{};
    ASSERT_EQ(LinkOpen(&link_), PRN_OK);
    // From the handshake on, the reply time-outs and the resend waits pass
    // at a fifth of their length.
    DeviceClock clock(5);
    // Only the difference from this count is checked, so waits counted before the send don't
    // matter.
    const size_t resendWaitsBefore = clock.pausesOf(kResendWaitMs);

    EXPECT_EQ(LinkSend(&link_, Packet()), row.result);
    EXPECT_EQ(printer.packets().size(), row.arrivals);
    EXPECT_EQ(clock.pausesOf(kResendWaitMs) - resendWaitsBefore, row.resendWaits);
    // A failed packet leaves the sequence at 1, and an acknowledged one moves it to 2 however many
    // times it was sent.
    EXPECT_EQ(link_.sequence, row.sequenceAfter);

    // Nothing of the reply is left in the line: the next packet is taken.
    EXPECT_EQ(LinkSend(&link_, Packet('B')), PRN_OK);
    // After a failed row the second packet goes out as number 1 and leaves 2; after a successful
    // one it goes out as 2 and leaves 3.
    EXPECT_EQ(link_.sequence, row.sequenceAfter + 1);
    const auto packets = printer.packets();
    // Exactly one more arrival means the second packet was acknowledged at its first attempt.
    // Leftover bytes of the earlier reply would have been read as its answer and caused a resend
    // or a failure.
    ASSERT_EQ(packets.size(), row.arrivals + 1);
    EXPECT_TRUE(packets.back().sequenceOk);
    EXPECT_EQ(packets.back().reply, PacketReply::Acknowledge);
    EXPECT_EQ(LinkClose(&link_), PRN_OK);
    printer.Stop();
  }
}

// An answer that is not one fails the packet with a reason that says what
// came, not that nothing did.
TEST_F(LinkTest, BadAnswersAreNamedForWhatTheyAre) {
  // The reason column holds only a part of the message, which is searched for in the full text.
  const struct {
    const char* name;
    PacketReply reply;
    const char* reason;
  } table[] = {
      {"garbage", PacketReply::Garbage, "it began with 0x3F"},
      {"oversize frame", PacketReply::OversizeFrame, "holds 100 bytes, more than the 99"},
      {"frame cut short", PacketReply::TruncatedFrame, "cut short"},
  };
  DeviceClock clock(20); // the link's reply and drain time-outs, in the test's time
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    sim::SimulatorOptions options;
    // The bad reply is the default, not a scripted one, so a resend meets the same answer. Garbage
    // and a cut frame, which a single resend would cure, therefore end in failure here.
    options.defaultReply = row.reply;
    auto& printer = StartPrinter(options);
    link_ = PanasonicLink{};
    ASSERT_EQ(LinkOpen(&link_), PRN_OK);
    // The detail is cleared after the open, so text left by the previous row or by the handshake
    // can't satisfy the search below.
    qySetErrorDetail(nullptr);
    EXPECT_EQ(LinkSend(&link_, Packet()), kLinkNotAcknowledged);
    char reason[512] = "";
    qyGetErrorDetail(reason, sizeof reason);
    EXPECT_NE(std::string(reason).find(row.reason), std::string::npos) << reason;
    EXPECT_EQ(std::string(reason).find("no answer"), std::string::npos) << reason;
    LinkClose(&link_);
    printer.Stop();
  }
}

// A printer told to stop after some packets takes no more.
TEST_F(LinkTest, APrinterThatStopsAfterNPacketsTakesNoMore) {
  DeviceClock clock(20);
  sim::SimulatorOptions options;
  options.stopAfter = 3;
  auto& printer = StartPrinter(options);
  ASSERT_EQ(LinkOpen(&link_), PRN_OK);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LinkSend(&link_, Packet()), PRN_OK) << i;
  // The fourth packet gets no answer, so the send fails, and the printer doesn't record it: the
  // count below stays at 3.
  EXPECT_EQ(LinkSend(&link_, Packet()), kLinkNotAcknowledged);
  EXPECT_EQ(printer.packets().size(), 3u);
}

// A short reply is handled like a request to resend: it costs one wait per attempt and ends after
// the same ten attempts as in ResendRequestedTenTimesFails.
TEST_F(LinkTest, ShortRepliesEveryTimeFailAfterTenAttempts) {
  sim::SimulatorOptions options;
  options.defaultReply = PacketReply::Short;
  auto& printer = StartPrinter(options);
  ASSERT_EQ(LinkOpen(&link_), PRN_OK);
  EXPECT_EQ(LinkSend(&link_, Packet()), kLinkNotAcknowledged);
  EXPECT_EQ(printer.packets().size(), 10u);
  EXPECT_EQ(WaitsOf(kResendWaitMs), 10u);
}

TEST_F(LinkTest, HandshakeFailuresFailTheOpen) {
  // Silence and wrong answers both use up every handshake attempt, but they give different
  // results, so a caller can tell a printer that said nothing from one that answered badly.
  const struct {
    const char* name;
    HandshakeReply reply;
    int result;
  } table[] = {
      {"no answer: the read's time-out", HandshakeReply::Silent, PRN_ERR_NO_REPLY},
      {"answers that never acknowledge", HandshakeReply::Garbage, PRN_ERR_DEVICE},
      {"short answers", HandshakeReply::Short, PRN_ERR_DEVICE},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    sim::SimulatorOptions options;
    options.handshake = row.reply;
    auto& printer = StartPrinter(options);
    link_ = PanasonicLink{};
    // The sleep recorder belongs to the fixture and keeps counting across rows, so each row
    // measures from here.
    const size_t handshakeWaitsBefore = WaitsOf(kHandshakeWaitMs);

    EXPECT_EQ(LinkOpen(&link_), row.result);
    EXPECT_EQ(link_.connected, 0);
    EXPECT_EQ(link_.port, 0u); // released: the record can be dropped
    EXPECT_EQ(printer.handshakes(), kHandshakeAttempts);
    // There is one wait for each attempt, the last one included.
    EXPECT_EQ(WaitsOf(kHandshakeWaitMs) - handshakeWaitsBefore, static_cast<size_t>(kHandshakeAttempts));
    // The failed open leaves the link unconnected, so the send is refused before anything goes
    // out, as the printer's empty packet list shows.
    EXPECT_EQ(LinkSend(&link_, Packet()), kLinkNotAcknowledged);
    EXPECT_TRUE(printer.packets().empty());
    printer.Stop();
  }
}

TEST_F(LinkTest, PortFailuresAreTranslated) {
  // Nothing configured: no device.
  EXPECT_EQ(LinkOpen(&link_), PRN_ERR_PORT);
  // With no configuration written, the link ends up with port type 1.
  EXPECT_EQ(link_.portType, 1);
  EXPECT_EQ(link_.connected, 0);

  // A loopback port nobody listens on: the open fails.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port number is left at zero, so bind picks a free one and getsockname reports which. The
  // socket is closed without ever listening, so a connection to that port is refused.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ::close(fd);
  ConfigSpec spec;
  spec.portType = 2;
  spec.address = u"127.0.0.1";
  spec.port = U16(std::to_string(ntohs(addr.sin_port)));
  WriteTestConfig(spec);
  EXPECT_EQ(LinkOpen(&link_), PRN_ERR_PORT);
  // The handle is given back after a failed open too, as after a failed handshake.
  EXPECT_EQ(link_.port, 0u);

  // A malformed address is a bad parameter.
  spec.port = u"notaport";
  WriteTestConfig(spec);
  EXPECT_EQ(LinkOpen(&link_), PRN_ERR_BAD_OPTION);
  // None of the three opens got as far as the handshake, whose wait would have been recorded.
  EXPECT_TRUE(sleeps_.sleeps().empty());
}

TEST_F(LinkTest, SerialLineWithAndWithoutHandshake) {
  // Both rows use the same pseudo-terminal and speed setting, so the port type alone decides
  // whether hands are shaken. Without a handshake no identifier is received and its bytes stay
  // zero.
  const struct {
    int portType;
    int handshakes;
    uint8_t id0;
  } table[] = {
      {3, 1, 0x4B}, // the configured speed: hands are shaken as on the network
      {1, 0, 0x00}, // straight to packets, identifier 0
  };
  for (const auto& row : table) {
    SCOPED_TRACE("port type " + std::to_string(row.portType));
    printer_ = std::make_unique<sim::PanasonicSimulator>();
    ASSERT_TRUE(printer_->StartPseudoTerminal());
    // The driver knows the port as COM3; this setting maps that name to the simulator's
    // pseudo-terminal and must be in place before the link opens.
    ASSERT_EQ(qySetPlatformSetting("ports", "COM3", printer_->devicePath().c_str()), 0);
    ConfigSpec spec;
    spec.portType = row.portType;
    spec.portName = u"COM3";
    spec.baudRate = u"19200";
    WriteTestConfig(spec);

    link_ = PanasonicLink{};
    ASSERT_EQ(LinkOpen(&link_), PRN_OK);
    // Numbering starts at 1 even on the line where no handshake took place.
    EXPECT_EQ(link_.sequence, 1);
    EXPECT_EQ(link_.printerId[0], row.id0);
    EXPECT_EQ(LinkSend(&link_, Packet()), PRN_OK);
    EXPECT_EQ(LinkSend(&link_, Packet()), PRN_OK);
    EXPECT_EQ(LinkClose(&link_), PRN_OK);

    EXPECT_EQ(printer_->handshakes(), row.handshakes);
    const auto packets = printer_->packets();
    ASSERT_EQ(packets.size(), 2u);
    for (const auto& p : packets) {
      // The identifier check passes in both rows: a printer that has had no handshake accepts the
      // identifier 0.
      EXPECT_TRUE(p.crcOk && p.sequenceOk && p.identifierOk);
      EXPECT_EQ(p.printerId[0], row.id0);
    }
    EXPECT_EQ(packets[1].sequence, 2);
    printer_->Stop();
  }
}

TEST_F(LinkTest, SpoolerAndFilePortCountEveryPacketAsAcknowledged) {
  // Neither has a printer behind it that answers: no handshake, no waiting.
  const auto spooled = root_.File("spooled.bin");
  // The spooler is a command, and dd without an input file copies its standard input to the named
  // file. That makes the spooled bytes available for comparison.
  const std::string command = "dd of=" + spooled.string() + " status=none";
  ASSERT_EQ(qySetPlatformSetting("spooler", "command", command.c_str()), 0);
  const struct {
    int portType;
    const char* output;
  } cases[] = {{5, "spooled.bin"}, {4, "Testout.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    ConfigSpec spec;
    spec.portType = c.portType;
    WriteTestConfig(spec);
    link_ = PanasonicLink{};
    ASSERT_EQ(LinkOpen(&link_), PRN_OK);
    EXPECT_EQ(link_.sequence, 1);
    std::string expected;
    for (int i = 0; i < 3; ++i) {
      const auto packet = Packet('D', 6, static_cast<uint8_t>(i));
      // Byte 1 is the sequence number. It rises with each packet although nothing answers, because
      // each send counts as acknowledged.
      EXPECT_EQ(packet[1], i + 1);
      expected.append(packet.begin(), packet.end());
      EXPECT_EQ(LinkSend(&link_, packet), PRN_OK);
    }
    // Three packets starting from 1 leave 4 as the next number.
    EXPECT_EQ(link_.sequence, 4);
    EXPECT_EQ(LinkClose(&link_), PRN_OK);
    EXPECT_EQ(root_.ReadFile(c.output), expected); // no handshake bytes, nothing resent
  }
  // Neither the handshake wait nor the resend wait occurred on these two ports.
  EXPECT_TRUE(sleeps_.sleeps().empty());
}

} // namespace
} // namespace quillory::test
