// Barcodes sent through the link: parameter packet, then data packet.
#include "tests/drivers/panasonic_link/link_fixture.h"

#include "drivers/common/driver_contract.h"

namespace quillory::test {
namespace {

// Sends barcodes to a simulated printer and checks which packets arrive, in what order and with
// what result. Each test starts the printer before LinkOpen, because StartPrinter writes the
// configuration that the link opens with. SendBarcode sends the data packet only after the
// parameter packet is accepted, and leaves the parameters it used in link_.barcode.
TEST_F(LinkTest, BarcodeGoesOutAsParameterThenDataPacket) {
  auto& printer = StartPrinter();
  ASSERT_EQ(LinkOpen(&link_), PRN_OK);
  link_.horizontalPosition = 40; // 50 tenths of a millimetre

  EXPECT_EQ(SendBarcode(&link_, 0, 0x0107, "123", 100, 2, 3, 1), PRN_OK);

  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].command, "PB");
  EXPECT_EQ(packets[0].payload, (std::vector<uint8_t>{0, 50, 0, 0x07, 0x01, 2, 1, 3, 2, 6, 6, 5, 254, 0, 60, 0, 0, 1,
                                                      1, 5}));
  EXPECT_EQ(packets[1].command, "PT");
  EXPECT_EQ(packets[1].payload, (std::vector<uint8_t>{'*', '1', '2', '3', '*'}));
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(packets[i].sequence, i + 1);
    EXPECT_TRUE(packets[i].crcOk && packets[i].sequenceOk && packets[i].identifierOk);
  }
  EXPECT_EQ(link_.barcode.type, 0);
  EXPECT_EQ(link_.barcode.height, 254);
  EXPECT_EQ(link_.barcode.dataLength, 5);
}

TEST_F(LinkTest, BarcodesThatCannotPrintSendNothing) {
  auto& printer = StartPrinter();
  ASSERT_EQ(LinkOpen(&link_), PRN_OK);

  // A refused type returns before a packet is numbered, which is why the barcode that does print
  // starts at sequence 1.
  for (int type : {6, 7, 8, 12, 13, 15, 19, -1}) EXPECT_EQ(SendBarcode(&link_, type, 0, "123", 10, 1, 2, 0), PRN_ERR_BAD_OPTION) << type;
  // Empty data counts as success although nothing is sent.
  EXPECT_EQ(SendBarcode(&link_, 0, 0, "", 10, 1, 2, 0), PRN_OK);
  EXPECT_EQ(SendBarcode(&link_, 2, 0, "x", 0, 1, 2, 0), PRN_OK);

  // Only the last barcode reached the printer, as packets 1 and 2.
  const auto packets = printer.packets();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].sequence, 1);
  EXPECT_EQ(packets[0].payload[12], 50); // height 0 gives 50
  EXPECT_EQ(packets[1].payload, (std::vector<uint8_t>{0x68, 62, 0}));
}

TEST_F(LinkTest, RefusedParameterPacketStopsTheBarcode) {
  const struct {
    int refused;      // arrival number the printer stops
    size_t arrivals;  // packets that reached it
  } table[] = {{1, 1}, {2, 2}};
  // Refusing packet 1 keeps the data packet from being sent, so one packet arrives. Refusing
  // packet 2 comes after both have arrived. Neither is sent again.
  for (const auto& row : table) {
    SCOPED_TRACE("refused packet " + std::to_string(row.refused));
    sim::SimulatorOptions options;
    options.script[row.refused] = sim::PacketReply::StopFrame;
    auto& printer = StartPrinter(options);
    // A fresh link keeps the sequence numbers and barcode state of the previous round out of this
    // one.
    link_ = PanasonicLink{};
    ASSERT_EQ(LinkOpen(&link_), PRN_OK);
    EXPECT_EQ(SendBarcode(&link_, 11, 0, "12", 10, 1, 2, 1), kLinkNotAcknowledged);
    EXPECT_EQ(printer.packets().size(), row.arrivals);
    EXPECT_EQ(LinkClose(&link_), PRN_OK);
    printer.Stop();
  }
}

} // namespace
} // namespace quillory::test
