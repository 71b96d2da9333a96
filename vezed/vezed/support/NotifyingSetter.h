#pragma once

// Defines Class::Setter(Type): stores the value and emits `signal` with it, only when it
// differs from what is stored, so bindings and saved settings see real changes only. Every
// setter that does just this is written with it; a setter is written out only where it does
// more (logs, other signals, checks that follow the change).
#define VEZED_NOTIFYING_SETTER(Class, Setter, member, signal, Type)                                                    \
    void Class::Setter(Type value)                                                                                     \
    {                                                                                                                  \
        if (member == value) {                                                                                         \
            return;                                                                                                    \
        }                                                                                                              \
        member = value;                                                                                                \
        emit signal(member);                                                                                           \
    }
