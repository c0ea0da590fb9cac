// The enciphered record stream on a real socket: record headers byte for
// byte, replies split over records or joined in one, and records a peer
// must not be believed about.
#include "tests/tovaro/core/memory_transport.h"
#include "tovaro/core/link/link.h"
#include "tovaro/core/link/status_codes.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quillory;
using quillory::test::AsBytes;
using quillory::test::SealRecord;

namespace {

// Installed in the link and used for the peer's records alike; both ends have to hold the same
// key.
const std::string kKey = "record-key";

// A link on one end of a socket pair; the test plays the peer on the other.
class RecordStream : public ::testing::Test {
protected:
  // Also called from inside tests to start over with a new socket pair and a new link, once the
  // old one has failed or its peer was closed. The link takes over one descriptor and peer_ the
  // other, so both are closed without further code.
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    link_ = std::make_unique<tovaro::Link>(std::make_unique<tovaro::SocketTransport>(conduit::UniqueFd(fds[0])));
    peer_.Reset(fds[1]);
    ASSERT_EQ(link_->InstallKey(AsBytes(kKey)), 0);
  }

  // Link and peer share one thread, so the bytes must fit into the socket's buffer whole before
  // the link reads them. The test's records are small enough for one write.
  void PeerSends(const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(::write(peer_.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // A stream may hand over fewer bytes than asked, hence the loop. After two silent seconds or at
  // the end of the stream it returns what it has, so a missing byte shows as a failed comparison
  // and not as a hang.
  std::vector<uint8_t> PeerReads(size_t count) {
    std::vector<uint8_t> bytes(count);
    size_t got = 0;
    while (got < count) {
      pollfd p{peer_.get(), POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = ::read(peer_.get(), bytes.data() + got, count - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }
  std::vector<uint8_t> Deciphered(std::vector<uint8_t> body) {
    auto cipher = tovaro::BlowfishCipher::ForKey(AsBytes(kKey));
    EXPECT_TRUE(cipher && cipher->Decipher(body));
    return body;
  }

  std::unique_ptr<tovaro::Link> link_;
  conduit::UniqueFd peer_;
};

TEST_F(RecordStream, SendsEachMessageAsOneRecordPaddedToWholeBlocks) {
  struct Case {
    size_t plain;
    std::vector<uint8_t> header;
  };
  // After the first two bytes come the cipher length and the plain length, four bytes each, high
  // byte first. The cipher length is the next multiple of 8 above the plain length, never equal to
  // it: 36 gives 40, 8 gives 16 and 0 gives 8.
  const Case cases[] = {
      {36, {0, 10, 0, 0, 0, 40, 0, 0, 0, 36}}, // a login request
      {4, {0, 10, 0, 0, 0, 8, 0, 0, 0, 4}},    // a command
      {8, {0, 10, 0, 0, 0, 16, 0, 0, 0, 8}},   // a whole block still gets a block of padding
      {0, {0, 10, 0, 0, 0, 8, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.plain) + " bytes");
    std::vector<uint8_t> message(c.plain);
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_EQ(link_->Send(message), 0);
    EXPECT_EQ(PeerReads(10), c.header);
    // The low byte of the cipher length is enough, as no case goes above 40.
    const size_t cipherLength = c.header[5];
    std::vector<uint8_t> expected = message;
    // The padding has to be zero bytes.
    expected.resize(cipherLength, 0);
    EXPECT_EQ(Deciphered(PeerReads(cipherLength)), expected);
  }
}

TEST_F(RecordStream, ReadsMessagesSplitOverRecordsAndJoinedInOne) {
  std::vector<uint8_t> reply(36);
  for (size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<uint8_t>(i);
  // One reply over three records of 5, 20 and 11 bytes.
  for (auto [from, to] : {std::pair<size_t, size_t>{0, 5}, {5, 25}, {25, 36}})
    PeerSends(SealRecord(std::span(reply).subspan(from, to - from), AsBytes(kKey)));
  std::vector<uint8_t> got(36);
  // One call must gather all 36 bytes across three records, taking off each record's header and
  // padding.
  ASSERT_EQ(link_->Receive(got), 0);
  EXPECT_EQ(got, reply);

  // Two replies in one record: a login reply {4, 1} with its status 0, then
  // an end-of-session acknowledgement {4, 3}.
  PeerSends(SealRecord(std::vector<uint8_t>{0, 4, 0, 1, 0, 0, 0, 4, 0, 3}, AsBytes(kKey)));
  // The first read takes 6 of the record's 10 bytes. The other 4 have to be kept by the link,
  // because nothing more arrives on the socket for the second read.
  std::vector<uint8_t> first(6), second(4);
  ASSERT_EQ(link_->Receive(first), 0);
  ASSERT_EQ(link_->Receive(second), 0);
  EXPECT_EQ(first, (std::vector<uint8_t>{0, 4, 0, 1, 0, 0}));
  EXPECT_EQ(second, (std::vector<uint8_t>{0, 4, 0, 3}));

  // Empty records in between carry nothing and are read past.
  PeerSends(SealRecord({}, AsBytes(kKey)));
  PeerSends(SealRecord(std::vector<uint8_t>{7, 8}, AsBytes(kKey)));
  std::vector<uint8_t> two(2);
  ASSERT_EQ(link_->Receive(two), 0);
  EXPECT_EQ(two, (std::vector<uint8_t>{7, 8}));
}

TEST_F(RecordStream, RefusesRecordsItCannotBelieve) {
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
    const char* problem;
  };
  // Each header breaks one rule. The announced length 0xFFFFFFF8 is a multiple of 8, so the block
  // rule cannot catch it and only the size limit can.
  const Case cases[] = {
      {"plain length above the cipher length", {0, 10, 0, 0, 0, 8, 0, 0, 0, 9}, "exceeds its cipher length"},
      {"cipher length not whole blocks", {0, 10, 0, 0, 0, 12, 0, 0, 0, 4}, "not a whole number of blocks"},
      {"4 GB announced", {0, 10, 0xFF, 0xFF, 0xFF, 0xF8, 0, 0, 0, 4}, "more than the limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own link and socket, so neither a past failure nor unread bytes reach the
    // next one.
    SetUp();
    std::vector<uint8_t> record = c.header;
    // Sixteen bytes follow the header, enough for the announced 8 or 12. The refusal in those rows
    // has to come from the header and not from a body that is too short.
    record.resize(record.size() + 16, 0x55);
    PeerSends(record);
    std::vector<uint8_t> got(4);
    EXPECT_EQ(tovaro::ResultFromLinkStatus(link_->Receive(got, 10)), tovaro::kResultReadError);
    EXPECT_NE(link_->problem().find(c.problem), std::string::npos) << link_->problem();
  }
}

TEST_F(RecordStream, FailsWhenThePeerClosesInsideARecordOrSaysNothing) {
  auto record = SealRecord(std::vector<uint8_t>(40, 1), AsBytes(kKey));
  // 40 plain bytes make a record of 10 + 48 = 58 bytes. Cutting 20 leaves the header whole and 28
  // bytes of the body.
  record.resize(record.size() - 20);
  PeerSends(record);
  peer_.Reset();
  std::vector<uint8_t> got(40);
  EXPECT_EQ(tovaro::ResultFromLinkStatus(link_->Receive(got)), tovaro::kResultReadError);

  // The new peer stays open and silent, so only the time limit can end this read.
  SetUp();
  std::vector<uint8_t> nothing(4);
  EXPECT_EQ(tovaro::ResultFromLinkStatus(link_->Receive(nothing, 1)), tovaro::kResultReadError)
      << "a read waits one second at the least, then gives up";
}

TEST(RecordStreamPlain, TravelsAsItIsBeforeAKeyIsInstalled) {
  auto transport = std::make_unique<test::MemoryTransport>(std::vector<uint8_t>{9, 8, 7});
  // The link owns the transport; this pointer stays valid because the link lives to the end of the
  // test.
  test::MemoryTransport* wire = transport.get();
  tovaro::Link link(std::move(transport));
  ASSERT_EQ(link.Send(std::vector<uint8_t>{0, 4, 0, 2}), 0);
  EXPECT_EQ(wire->sent(), (std::vector<uint8_t>{0, 4, 0, 2}));
  std::vector<uint8_t> got(3);
  ASSERT_EQ(link.Receive(got), 0);
  EXPECT_EQ(got, (std::vector<uint8_t>{9, 8, 7}));
}

} // namespace
