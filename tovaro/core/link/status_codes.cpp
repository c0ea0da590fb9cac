/*
 * Carries failure numbers upward through plain switches: a transport status becomes a link status,
 * a link status becomes a result code, and a result code becomes its English text. A server status
 * joins one step later and goes straight to a result code. The functions share no state and accept
 * any number, since a default case catches values without a mapping. A cancelled connect, for
 * instance, goes 22, 23, 59 and reads "User Cancelled Operation".
 */
#include "tovaro/core/link/status_codes.h"

namespace quillory::tovaro {

// Statuses 1 to 12 move up by 8, so 4 becomes 12; 13 and 14 cross over to 22 and 21. A new
// transport status needs its own case here, or it is reported as 1.
int LinkStatusFromNet(int netStatus) {
  switch (netStatus) {
  case 0: return 0;
  case 1: return 9;
  case 2: return 10;
  case 3: return 11;
  case 4: return 12;
  case 5: return 13;
  case 6: return 14;
  case 7: return 15;
  case 8: return 16;
  case 9: return 17;
  case 10: return 18;
  case 11: return 19;
  case 12: return 20;
  case 13: return 22;
  case 14: return 21;
  case 15: return 4;
  case 22: return 23;
  default: return 1;
  }
}

// Several link statuses may share a result: 13 and 17 both give 18, the could-not-connect text.
// The two numberings differ (2 becomes 3, 3 becomes 2), so a link status must pass through here
// before ResultText.
int ResultFromLinkStatus(int linkStatus) {
  switch (linkStatus) {
  case 0: return 0;
  case 2:
  case 20: return 3;
  case 3: return 2;
  case 4: return 11;
  case 5: return 19;
  case 6: return 7;
  case 7:
  case 8: return 8;
  case 9: return 50;
  case 10: return 51;
  case 11: return 52;
  case 12: return 53;
  case 13:
  case 17: return 18;
  case 14: return 54;
  case 15: return 55;
  case 18:
  case 19: return 56;
  case 21: return 9;
  case 22: return 10;
  case 23: return 59;
  case 24: return 60;
  case 25: return 61;
  default: return 1;
  }
}

// Statuses 4 and 102 both give 26. An unlisted status gives 21, the file retrieval error, where
// the other two mappings fall back to 1.
int ResultFromServerStatus(uint32_t serverStatus) {
  switch (serverStatus) {
  case 0: return 0;
  case 1: return 23;
  case 2: return 20;
  case 4: return 26;
  case 101: return 27;
  case 102: return 26;
  case 103: return 28;
  case 104: return 29;
  case 105: return 30;
  case 106: return 31;
  case 107: return 32;
  default: return 21;
  }
}

// The texts are string literals: they stay valid for the whole run and the caller must not free
// them.
const char* ResultText(int resultCode) {
  switch (resultCode) {
  case 2: return "Memory allocation error";
  case 3: return "Not initialized";
  case 5: return "File Not Found on Device";
  case 7: return "User Name Invalid";
  case 8: return "Server authorization failed";
  case 9: return "Transport error";
  case 10: return "Invalid server address";
  case 11: return "Timeout error";
  case 14: return "Failed to create file";
  case 18:
    return "Could not connect to Harborlane Server.\n\nPlease make sure the Harborlane Server application is running on "
           "the host computer";
  case 19: return "Network Open Failure";
  case 20: return "File could not be opened on server due to a Sharing violation";
  case 21: return "File could not be retrieved from server. Error Unknown";
  case 23: return "File Not Found on Server";
  case 24: return "Server version is incompatible with Client application. Please uprgade Server application.";
  case 26: return "An error occurred with File Translation on the server";
  case 27: return "Failed to load Translation component";
  case 28: return "Failed to Translate: Document was corrupted";
  case 29: return "Failed to Translate: Document type not supported";
  case 30: return "Failed to Translate: Document is encrypted";
  case 31: return "Failed to Translate: PDF Document has password";
  case 32: return "Failed to Translate: Translator component was locked";
  case 51: return "Host name not found";
  case 52: return "netlib select error occurred";
  case 53: return "netlib write error occurred";
  case 54: return "netlib read error occurred";
  case 55: return "netlib accept error occurred";
  case 56: return "netlib init error occurred";
  case 59: return "User Cancelled Operation";
  case 60: return "Server Failed to end session with client";
  case 61: return "The server is busy. Please try again in a moment";
  default: return "Unknown Error";
  }
}

} // namespace quillory::tovaro
