/*
 * Checks serial and TCP open strings strictly and turns them into request values. Both parsers
 * split the text by its delimiters and pass the numbers through ParseDecimal; the first thing that
 * does not fit ends the parse with nullopt, so a caller gets a complete request or none.
 */
#include "conduit/open_string.h"

#include "conduit/serial_line.h"

namespace quillory::conduit {

// Nine digits at most keep the sum within a 32-bit int (999999999), so the loop needs no overflow
// check. Leading zeros are accepted: "007" gives 7.
std::optional<int> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<SerialRequest> ParseSerialOpenString(std::string_view text) {
  std::optional<int> speed, port, flow;
  size_t pos = 0;
  while (pos < text.size()) {
    // <KEY>{VALUE}
    if (text[pos] != '<') return std::nullopt;
    size_t keyEnd = text.find('>', pos);
    if (keyEnd == std::string_view::npos) return std::nullopt;
    std::string_view key = text.substr(pos + 1, keyEnd - pos - 1);
    if (keyEnd + 1 >= text.size() || text[keyEnd + 1] != '{') return std::nullopt;
    size_t valueEnd = text.find('}', keyEnd + 2);
    if (valueEnd == std::string_view::npos) return std::nullopt;
    std::optional<int> value = ParseDecimal(text.substr(keyEnd + 2, valueEnd - keyEnd - 2));
    if (!value) return std::nullopt;
    std::optional<int>* slot = key == "COMMSPEED"     ? &speed
                               : key == "COMMPORT"    ? &port
                               : key == "FLOWCONTROL" ? &flow
                                                      : nullptr;
    if (!slot || slot->has_value()) return std::nullopt; // unknown or repeated key
    *slot = value;
    // Continues right behind the closing brace, so a space or other text between two pairs fails
    // the '<' test on the next round.
    pos = valueEnd + 1;
  }
  if (!speed || !port || !flow) return std::nullopt;
  // ParseDecimal gives no negative values, so flow needs only an upper limit. Port 0 passes here;
  // it is left to the code that opens the port.
  if (!IsSupportedSpeed(*speed) || *flow > 1) return std::nullopt;
  return SerialRequest{*speed, *port, *flow == 1};
}

std::optional<TcpRequest> ParseTcpOpenString(std::string_view text) {
  TcpRequest request;
  std::string_view portText;
  if (!text.empty() && text.front() == '[') {
    // "[::1]:9100" gives host "::1" and port "9100"; the colon must follow the bracket directly.
    size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
    request.host = std::string(text.substr(1, close - 1));
    portText = text.substr(close + 2);
  } else {
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    // An IPv6 address must be bracketed, or its last group would pass for the port.
    if (host.find(':') != std::string_view::npos) return std::nullopt;
    request.host = std::string(host);
    portText = text.substr(colon + 1);
  }
  if (request.host.empty()) return std::nullopt;
  std::optional<int> port = ParseDecimal(portText);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  // Written back from the number, so "09100" is passed on as "9100".
  request.port = std::to_string(*port);
  return request;
}

} // namespace quillory::conduit
