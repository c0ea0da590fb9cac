#pragma once
// Parsing of the open strings drivers hand to OutLibInit. Parsing happens at
// Init so a malformed string is reported before anything is opened.
#include <optional>
#include <string>
#include <string_view>

namespace quillory::conduit {

// "<COMMSPEED>{n}<COMMPORT>{p}<FLOWCONTROL>{f}": the three keys once each, in
// any order, values in decimal digits.
struct SerialRequest {
  int speed = 0;        // a supported line speed (see serial_line.h)
  int portNumber = 0;   // the n of "COMn"
  bool rtsCts = false;  // FLOWCONTROL 1
};
std::optional<SerialRequest> ParseSerialOpenString(std::string_view text);

// "address:port" or "[v6 address]:port"; the port is 1..65535 in digits.
struct TcpRequest {
  std::string host;
  std::string port;
};
std::optional<TcpRequest> ParseTcpOpenString(std::string_view text);

// A decimal number of at most nine digits (no sign, no spaces).
std::optional<int> ParseDecimal(std::string_view text);

} // namespace quillory::conduit
