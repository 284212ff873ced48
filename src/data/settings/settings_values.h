#pragma once

#include "data/settings/settings_table.h"

#include <type_traits>
#include <vector>

// The program variables of the settings catalogue, one a setting of
// SettingsTable(): they hold the defaults until the rows are loaded and the
// values in force afterwards. The rest of the system reads these, never the
// rows; a dialog sets a variable and then stores its row.
class SettingsValues {
public:
    // Every variable at its default.
    SettingsValues();
    void AssignDefaults();

    // The variable of a setting by its table, row ID and type; raises
    // ERangeError for a setting the table does not have.
    template <class T>
    T &Value(SettingTable Table, int ID)
    {
        return std::get<T>(FValues[std::size_t(IndexOf<T>(Table, ID))]);
    }
    template <class T>
    const T &Value(SettingTable Table, int ID) const
    {
        return std::get<T>(FValues[std::size_t(IndexOf<T>(Table, ID))]);
    }
    // The same in the table whose registration names the setting (see
    // SettingIndex).
    template <class T>
    T &Value(int ID)
    {
        return std::get<T>(FValues[std::size_t(IndexOf<T>(ID))]);
    }
    template <class T>
    const T &Value(int ID) const
    {
        return std::get<T>(FValues[std::size_t(IndexOf<T>(ID))]);
    }
    // The position in SettingsTable() of the setting of type T.
    template <class T>
    static int IndexOf(SettingTable Table, int ID)
    {
        return SettingIndex(Table, ID, AlternativeIn<T>(static_cast<SettingValue *>(nullptr)));
    }
    template <class T>
    static int IndexOf(int ID)
    {
        return SettingIndex(ID, AlternativeIn<T>(static_cast<SettingValue *>(nullptr)));
    }
    // The variable of the setting at that position of SettingsTable().
    SettingValue &At(int Index) { return FValues[std::size_t(Index)]; }
    const SettingValue &At(int Index) const { return FValues[std::size_t(Index)]; }

    // Shorthands of single values, from the table the setting's registration
    // names unless a table is given.
    bool Flag(int ID) const { return Value<bool>(ID); }
    bool Flag(int ID, SettingTable Table) const { return Value<bool>(Table, ID); }
    int Integer(int ID) const { return Value<int>(ID); }
    int Integer(int ID, SettingTable Table) const { return Value<int>(Table, ID); }
    double Float(int ID) const { return Value<double>(ID); }
    double Float(int ID, SettingTable Table) const { return Value<double>(Table, ID); }
    const QString &Text(int ID) const { return Value<QString>(ID); }
    const QString &Text(int ID, SettingTable Table) const { return Value<QString>(Table, ID); }

    // The margin coefficient of a model kind 0 to 10: kinds 0, 2, 3, 4 and 6
    // come from rows 301, 302, 303, 304 and 306, the others are fixed. A kind
    // outside the table raises ERangeError.
    double ModelCoefficient(int Kind) const;

private:
    template <class T, class... Ts>
    static constexpr std::size_t AlternativeIn(std::variant<Ts...> *)
    {
        constexpr bool matches[] = {std::is_same_v<T, Ts>...};
        for (std::size_t i = 0; i < sizeof...(Ts); ++i)
            if (matches[i])
                return i;
        return sizeof...(Ts);
    }

    std::vector<SettingValue> FValues;
};
