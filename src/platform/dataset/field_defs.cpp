#include "platform/dataset/field_defs.h"

#include "platform/errors.h"

namespace {

// Equal for names that compare equal without regard to case; folds without
// making a copy of the name.
size_t FoldedHash(QStringView name)
{
    size_t hash = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
        hash = hash * 31 + QChar::toCaseFolded(c);
    }
    return hash;
}

} // namespace

void FieldDefList::Add(const QString &name, FieldType dataType, int size, bool required)
{
    FieldDef def;
    def.Name = name;
    def.DataType = dataType;
    def.Size = size;
    def.Required = required;
    Add(def);
}

void FieldDefList::Add(const FieldDef &def)
{
    if (def.Name.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("{Не задано имя поля}"));
    if (IndexOf(def.Name) >= 0)
        throw EDatabaseError(QStringLiteral("{Поле %s уже определено}"), {def.Name});
    if (def.DataType == FieldType::Unknown)
        throw EDatabaseError(QStringLiteral("{У поля %s не задан тип}"), {def.Name});
    FIndex.insert(FoldedHash(def.Name), int(FItems.size()));
    FItems.push_back(def);
}

int FieldDefList::IndexOf(const QString &name) const
{
    // Add keeps names unique, so at most one position of the hash matches.
    for (auto [at, end] = FIndex.equal_range(FoldedHash(name)); at != end; ++at) {
        if (FItems[size_t(*at)].Name.compare(name, Qt::CaseInsensitive) == 0)
            return *at;
    }
    return -1;
}
