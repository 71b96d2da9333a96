#pragma once

#include "common/utils/Minisign.h"

#include <string>

namespace vezedcli {

// A publisher's key given on the command line: minisign's base64 line, or a file holding it
// or a whole ".pub" file. `what` names the argument in the error (for example "--key").
// Throws CliError (usage) for anything that is no minisign public key.
common::utils::MinisignKey readPublisherKey(const std::string &argument, const std::string &what);

// The same, read only from a file: a missing file is a usage error too.
common::utils::MinisignKey readPublisherKeyFile(const std::string &path);

} // namespace vezedcli
