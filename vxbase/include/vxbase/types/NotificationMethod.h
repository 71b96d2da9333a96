#pragma once

// How an alert is sent.

#include "common/helpers/NameTable.h"

#include <iosfwd>
#include <string_view>

namespace vxbase::types {

enum NotificationMethod : int {
    NM_EMAIL = 0,
    NM_SMS = 1,
    NM_UNKNOWN = 2,
};

inline constexpr common::helpers::NameItem<NotificationMethod> NOTIFICATION_METHODS[] = {
    {NM_EMAIL, "NM_EMAIL"},
    {NM_SMS, "NM_SMS"},
    {NM_UNKNOWN, "NM_UNKNOWN"},
};

// Throw vxbase::ArgumentException "Unknown item: N" / "Unknown string: X".
const char *getNotificationMethodName(NotificationMethod method);
NotificationMethod getNotificationMethodFromString(std::string_view name);

std::ostream &operator<<(std::ostream &out, NotificationMethod method);
std::istream &operator>>(std::istream &in, NotificationMethod &method);

} // namespace vxbase::types
