#pragma once

#include <string>
#include <string_view>

namespace vezedsoak {

class WriteLedger;

// From a request the server handled and its answer: every "name=value" of the request's
// "set" that the answer's "set_resp" calls ok is a value the server took.
void recordTakenWrites(std::string_view request, const std::string &response, WriteLedger &ledger);

} // namespace vezedsoak
