#pragma once
// Where a filter job's printer stream goes, and the private configuration
// that sends it there.
//
// With one of our device URIs (quillory://...) the filter reaches the printer
// itself, through the driver and the port library, so drivers that talk with
// their printer (handshakes, acknowledgements, status) work; the backend then
// has nothing left to send. With any other URI (socket://, usb://, ...) or
// none (cupsfilter) the stream goes to standard output and the queue's
// backend delivers it; that suits drivers that only send.
#include "cups/device_uri.h"
#include "cups/private_root.h"
#include "cups/queue_choices.h"

#include <string>

namespace quillory::cups {

struct JobPort {
  bool toStandardOutput = true;
  DevicePort port;  // when not to standard output
  std::string text; // for messages: "standard output", "TCP 192.0.2.10:9100"
};

// From the queue's device URI (null when there is none).
bool ChooseJobPort(const char* deviceUri, JobPort* port, std::string* error);

// Writes the job's printer configuration (driver, paper, margin, port) and
// platform settings into the private device root. For standard output the
// driver writes to its file port: FilePortPath, which an OutputRelay carries
// on to standard output.
bool PrepareJob(const PrivateDeviceRoot& root, const QueueChoices& choices, const JobPort& port, std::string* error);
std::string FilePortPath(const PrivateDeviceRoot& root);

} // namespace quillory::cups
