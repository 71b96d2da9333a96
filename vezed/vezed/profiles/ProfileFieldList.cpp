#include "vezed/profiles/ProfileFieldList.h"

#include "vezed/profiles/ProfileFields.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vezed::profiles {

QVariantList ProfileFieldList::manualPageGroups() const
{
    std::vector<const ProfileField *> shown;
    for (const ProfileField &field : serverFields()) {
        if (field.label != nullptr) {
            shown.push_back(&field);
        }
    }
    shown.push_back(&variablesChoiceField());
    shown.push_back(&followableAddressesField());
    std::stable_sort(shown.begin(), shown.end(), [](const ProfileField *left, const ProfileField *right) {
        return left->pagePosition < right->pagePosition;
    });

    QVariantList groups;
    const char *currentGroup = nullptr;
    QVariantList fields;
    const auto closeGroup = [&groups, &currentGroup, &fields] {
        if (currentGroup != nullptr) {
            groups.append(QVariantMap{{"title", QCoreApplication::translate(fieldTextContext, currentGroup)},
                                      {"fields", fields}});
        }
        fields.clear();
    };
    for (const ProfileField *field : shown) {
        if (currentGroup == nullptr || std::strcmp(currentGroup, field->group) != 0) {
            closeGroup();
            currentGroup = field->group;
        }
        fields.append(QVariantMap{{"property", QString::fromLatin1(field->property)},
                                  {"kind", QString::fromLatin1(kindName(field->kind))},
                                  {"label", QCoreApplication::translate(fieldTextContext, field->label)},
                                  {"controlName", QString::fromLatin1(field->controlName)}});
    }
    closeGroup();
    return groups;
}

} // namespace vezed::profiles
