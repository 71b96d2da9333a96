/*
 * Lists languages for QML under four role names, finds a language's row by its locale, and swaps
 * in a whole new list at once.
 */
#include "vezed/i18n/LangListModel.h"

#include <algorithm>

namespace vezed::i18n {

LangListModel::LangListModel(QObject *parent)
    : RecordListModel({{TagRole, "tag"},
                       {NativeNameRole, "nativeName"},
                       {EnglishNameRole, "englishName"},
                       {LocaleNameRole, "localeName"}},
                      parent)
{
}

int LangListModel::getLangInfoIdx(const LangInfo *info) const
{
    if (info == nullptr) {
        return -1;
    }
    // Matched by locale, not by pointer, so a LangInfo from another scan still finds its row; null
    // entries are skipped.
    const auto found = std::find_if(records().cbegin(), records().cend(),
                                    [info](const auto &known) { return !known.isNull() && *known == *info; });
    return found == records().cend() ? -1 : static_cast<int>(found - records().cbegin());
}

void LangListModel::updateModel(LangInfosPtr langInfos)
{
    // A null list empties the model.
    replaceAll(langInfos.isNull() ? Records() : *langInfos);
}

} // namespace vezed::i18n
