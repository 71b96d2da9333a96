/*
 * Turns one handled exchange into ledger takings. It reads the request's set expressions as a
 * variable index and an integer value, and the answer's set_resp expressions for the names called
 * ok. It then reports each asked pair whose variable is among the accepted ones. It runs on the
 * service's threads through the tap.
 */
#include "TakenWrites.h"

#include "SoakNames.h"
#include "WriteLedger.h"

#include "vxprotocol/Protocol.h"
#include "vxprotocol/Walk.h"

#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

namespace vezedsoak {

void recordTakenWrites(std::string_view request, const std::string &response, WriteLedger &ledger)
{
    // A quick search skips every request without a set before any parsing.
    if (request.find("set(") == std::string_view::npos) {
        return;
    }
    std::vector<std::pair<std::size_t, std::int64_t>> asked;
    std::vector<std::size_t> accepted;
    try {
        vxprotocol::walkThroughExpressions(
            request, vxprotocol::CMD_NAME_SET, [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                std::int64_t value = 0;
                const auto [end, error] = std::from_chars(rvalue.data(), rvalue.data() + rvalue.size(), value);
                const auto index = soakVariableIndex(lvalue);
                // A value that does not parse as a whole integer is left out; a name that is not a
                // soak variable becomes SIZE_MAX, which the ledger counts as a value never
                // written.
                if (error == std::errc{} && end == rvalue.data() + rvalue.size()) {
                    asked.emplace_back(index.value_or(SIZE_MAX), value);
                }
                return true;
            });
        vxprotocol::walkThroughExpressions(response, vxprotocol::CMD_NAME_SET_RESP,
                                           [&](std::string_view, std::string_view lvalue, std::string_view rvalue) {
                                               if (rvalue == "ok") {
                                                   accepted.push_back(soakVariableIndex(lvalue).value_or(SIZE_MAX));
                                               }
                                               return true;
                                           });
    } catch (...) {
        // The client's requests and the simulator's answers are well formed; a defect shows
        // as writes never taken.
        return;
    }
    for (const auto &[index, value] : asked) {
        // Matched by variable only: an ok for a variable counts every value the request asked for
        // it.
        for (const std::size_t ok : accepted) {
            if (ok == index) {
                ledger.taken(index, value);
                break;
            }
        }
    }
}

} // namespace vezedsoak
