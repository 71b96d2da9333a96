#pragma once

#include "vezed/i18n/LangInfo.h"
#include "vezed/support/ObjectListModel.h"

namespace vezed::i18n {

// The languages the language page offers, English first.
class LangListModel : public RecordListModel<LangInfo> {
    Q_OBJECT

public:
    enum Roles {
        TagRole = Qt::UserRole + 1,
        NativeNameRole,
        EnglishNameRole,
        LocaleNameRole,
    };

    explicit LangListModel(QObject *parent = nullptr);
    ~LangListModel() override = default;

    // The row of the first entry equal to `info` (same locale), or -1; also -1 for null.
    Q_INVOKABLE int getLangInfoIdx(const vezed::i18n::LangInfo *info) const;

public slots:
    // Shows exactly `langInfos`, in its order; null or empty empties the model.
    void updateModel(vezed::i18n::LangInfosPtr langInfos);
};

} // namespace vezed::i18n
