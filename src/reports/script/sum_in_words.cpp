/*
 * Spells sums of money: the whole part becomes Russian or Ukrainian words and the coins stay in
 * digits. The public functions first reject amounts outside their range, then separate the coins,
 * turn the whole part into words by groups of digits and pick the word form that agrees with the
 * number. GetSumName and GetSumNameU insert the caller's currency texts as given, while
 * AmountInWords looks the names up by sign. Words carry their own blanks, after them in the
 * Russian tables and before them in the Ukrainian, and the joining code relies on that.
 */
#include "reports/script/sum_in_words.h"

#include "foundation/lang/translation.h"
#include "platform/errors.h"

#include <cmath>

namespace {

// Units 1..19 (index 0 unused), tens 20..90 by tens digit, hundreds by digit.
const char *const RuUnits[20] = {"",           "один ",        "два ",         "три ",          "четыре ",
                                 "пять ",      "шесть ",       "семь ",        "восемь ",       "девять ",
                                 "десять ",    "одиннадцать ", "двенадцать ",  "тринадцать ",   "четырнадцать ",
                                 "пятнадцать ", "шестнадцать ", "семнадцать ", "восемнадцать ", "девятнадцать "};
// Entries 0 and 1 stay empty because a remainder below 20 is taken whole from the units table.
const char *const RuTens[10] = {"", "", "двадцать ", "тридцать ", "сорок ", "пятьдесят ", "шестьдесят ",
                                "семьдесят ", "восемьдесят ", "девяносто "};
const char *const RuHundreds[10] = {"",         "сто ",      "двести ",   "триста ",    "четыреста ",
                                    "пятьсот ", "шестьсот ", "семьсот ", "восемьсот ", "девятьсот "};

// One and two are feminine here already, so GetSumNameU passes false for the gender; true would
// bring in the Russian words with their trailing blanks.
const char *const UaUnits[20] = {"",           " одна",         " дві",         " три",          " чотири",
                                 " п'ять",     " шість",        " сім",         " вісім",        " дев'ять",
                                 " десять",    " одинадцять",   " дванадцять",  " тринадцять",   " чотирнадцять",
                                 " пятнадцять", " шістнадцять", " сімнадцять", " вісімнадцать", " дев'ятнадцять"};
const char *const UaTens[10] = {"", "", " двадцать", " тридцать", " сорок", " п'ятдесят", " шістьдесят",
                                " сімдесят", " вісімдесят", " дев'яносто"};
const char *const UaHundreds[10] = {"",         " сто",      " двісті",   " триста",   " чотиреста",
                                    " п'ятсот", " шістсот", " сімсот", " восімсот", " дев'ятсот"};

// What picks the form of the scale word after n: n mod 100 below 20, else
// the units digit.
int LastPart(qint64 n)
{
    const int rest = int(n % 100);
    // 11 to 19 must stay whole: 112 gives 12 and takes the third form, while 122 gives 2 and takes
    // the second.
    return rest < 20 ? rest : rest % 10;
}

// Joins hundreds, tens and units from the tables passed in. With the Russian tables 342 gives
// "триста сорок два ", or "две " at the end when feminine; 115 skips the tens and gives "сто
// пятнадцать ". Zero gives an empty text, which the callers use to leave a group silent.
QString ThreeDigits(qint64 n, bool feminine, const char *const (&units)[20], const char *const (&tens)[10],
                    const char *const (&hundreds)[10])
{
    QString text = QString::fromUtf8(hundreds[(n / 100) % 10]);
    const int rest = int(n % 100);
    int unit = rest;
    if (rest >= 20) {
        text += QString::fromUtf8(tens[rest / 10]);
        unit = rest % 10;
    }
    if (unit == 0)
        return text;
    // Only one and two differ by gender in Russian, so the table holds the masculine forms and
    // these two are replaced.
    if (feminine && unit == 1)
        return text + QStringLiteral("одна ");
    if (feminine && unit == 2)
        return text + QStringLiteral("две ");
    return text + QString::fromUtf8(units[unit]);
}

QString RuThreeDigits(qint64 n, bool feminine)
{
    return ThreeDigits(n, feminine, RuUnits, RuTens, RuHundreds);
}

// 1 and 21 take the first form, 2 to 4 and 22 to 24 the second, and 0, 5 and 11 the third.
QString FormOf(qint64 n, const QString &one, const QString &few, const QString &many)
{
    const int last = LastPart(n);
    return last == 1 ? one : (last >= 2 && last <= 4) ? few : many;
}

// The whole part cut off and the kopecks rounded half to even.
void SplitAmount(double f, qint64 &whole, QString &fraction)
{
    const double cut = std::trunc(f);
    whole = qint64(cut);
    fraction = QString::number(qint64(std::nearbyint((f - cut) * 100)));
}

// Cuts blanks at the start only, so the end of the caller's last text stays as given, unlike with
// QString::trimmed.
QString LeftTrimmed(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// The whole part in words, each word with its blank after it: "ноль " for
// nothing, otherwise trillions down to units, the thousands in the feminine
// and the units in the gender asked for.
QString RuWholeInWords(qint64 amount, bool feminineUnits)
{
    struct Scale {
        qint64 value;
        const char *one, *few, *many;
        bool feminine;
    };
    // The order must run from large to small, since each step leaves only the remainder for the
    // next. 1 002 000 gives "один миллион ", then 2000 gives "две тысячи ", and the remaining 0
    // adds nothing.
    static const Scale scales[] = {
        {1'000'000'000'000, "триллион ", "триллиона ", "триллионов ", false},
        {1'000'000'000, "миллиард ", "миллиарда ", "миллиардов ", false},
        {1'000'000, "миллион ", "миллиона ", "миллионов ", false},
        {1000, "тысяча ", "тысячи ", "тысяч ", true},
    };
    if (amount == 0)
        return QStringLiteral("ноль ");
    QString words;
    for (const Scale &scale : scales) {
        // An absent scale is skipped with its name; otherwise FormOf would add "тысяч " for zero
        // thousands.
        if (amount < scale.value)
            continue;
        const qint64 n = amount / scale.value;
        words += RuThreeDigits(n, scale.feminine)
                 + FormOf(n, QString::fromUtf8(scale.one), QString::fromUtf8(scale.few), QString::fromUtf8(scale.many));
        amount -= n * scale.value;
    }
    return words + RuThreeDigits(amount, feminineUnits);
}

// A currency's name and its coins' name in the three forms that follow a
// number (one, two to four, five and more) and the gender of the name.
struct CurrencyWords {
    const char *Signs; // the signs and codes that name it, "|"-separated, lower case
    const char *One, *Few, *Many;
    // Applies to the whole part, as in "одна гривна"; the coins are printed in digits and need no
    // gender.
    bool Feminine;
    const char *CoinOne, *CoinFew, *CoinMany;
};

// The signs must be in lower case, because they are compared with the lowered sign, and the first
// entry that matches wins.
const CurrencyWords Currencies[] = {
    {"$|usd|долл.|дол.", "доллар", "доллара", "долларов", false, "цент", "цента", "центов"},
    {"€|eur|euro|евро", "евро", "евро", "евро", false, "цент", "цента", "центов"},
    {"грн.|грн|uah", "гривна", "гривны", "гривен", true, "копейка", "копейки", "копеек"},
    {"руб.|руб|р.|rub|rur", "рубль", "рубля", "рублей", false, "копейка", "копейки", "копеек"},
    {"lei|mdl|лей", "лей", "лея", "леев", false, "бан", "бана", "банов"},
    {"kzt|тенге|тг.", "тенге", "тенге", "тенге", false, "тиын", "тиына", "тиынов"},
};

// The sign as written or as a session of another language shows it ("Rbl."
// for "руб."): the words are Russian whatever the interface speaks.
const CurrencyWords *CurrencyWordsOf(const QString &Sign)
{
    const QString shown = Sign.trimmed();
    const QString wanted = shown.toLower();
    for (const CurrencyWords &currency : Currencies) {
        for (const QString &sign : QString::fromUtf8(currency.Signs).split(QLatin1Char('|')))
            if (sign == wanted || IsKeyInAnyLanguage(shown, sign))
                return &currency;
    }
    return nullptr;
}

} // namespace

QString GetSumName(double f, const QString &cstr1, const QString &cstr2)
{
    // Written as a negated comparison so that NaN is rejected along with negative amounts. The
    // upper limit keeps the whole part within qint64.
    if (!(f >= 0) || f >= 9.2e18)
        throw ERangeError(QStringLiteral("{Сумма вне допустимого диапазона}: %s"), {QString::number(f)});
    qint64 amount = 0;
    QString fraction;
    SplitAmount(f, amount, fraction);
    return LeftTrimmed(RuWholeInWords(amount, false) + cstr1 + QLatin1Char(' ') + fraction + QLatin1Char(' ') + cstr2);
}

QString AmountInWords(double Amount, const QString &CurrencySign)
{
    // The limit is a hundredth of the one in GetSumName because the amount is multiplied by 100
    // before it is stored in a qint64. The negation also catches NaN.
    if (!(std::fabs(Amount) < 9.2e16))
        throw ERangeError(QStringLiteral("{Сумма вне допустимого диапазона}: %s"), {QString::number(Amount)});
    // Rounding the whole sum to coins before dividing lets the carry reach the whole part: 1.999
    // in roubles becomes 200, then 2 and 0, and reads "два рубля 00 копеек".
    const qint64 cents = qint64(std::nearbyint(std::fabs(Amount) * 100));
    const qint64 whole = cents / 100;
    const qint64 coins = cents % 100;
    const QString coinDigits = QStringLiteral("%1").arg(coins, 2, 10, QLatin1Char('0'));
    // Tests the rounded value, so -0.004 gives zero without a minus.
    QString text = cents > 0 && Amount < 0 ? QStringLiteral("минус ") : QString();
    const CurrencyWords *currency = CurrencyWordsOf(CurrencySign);
    // An unknown currency has no word forms, so its sign is kept as written: 5.05 with "XYZ" gives
    // "пять XYZ 05/100".
    if (!currency)
        return text + RuWholeInWords(whole, false) + CurrencySign.trimmed() + QLatin1Char(' ') + coinDigits +
               QStringLiteral("/100");
    text += RuWholeInWords(whole, currency->Feminine) +
            FormOf(whole, QString::fromUtf8(currency->One), QString::fromUtf8(currency->Few),
                   QString::fromUtf8(currency->Many));
    // The form chosen by FormOf has no trailing blank, unlike the number words, so the blank is
    // added here.
    return text + QLatin1Char(' ') + coinDigits + QLatin1Char(' ') +
           FormOf(coins, QString::fromUtf8(currency->CoinOne), QString::fromUtf8(currency->CoinFew),
                  QString::fromUtf8(currency->CoinMany));
}

QString GetSumNameU(double f, const QString &cstr1, const QString &cstr2)
{
    // Below a million the thousands stay within 0 to 999, the range ThreeDigits can put into
    // words.
    if (!(f >= 0) || f >= 1'000'000)
        throw ERangeError(QStringLiteral("{Сумма вне допустимого диапазона}: %s"), {QString::number(f)});
    qint64 whole = 0;
    QString fraction;
    SplitAmount(f, whole, fraction);
    const qint64 thousands = whole / 1000;
    QString text = ThreeDigits(thousands, false, UaUnits, UaTens, UaHundreds);
    // Without thousands the text is empty and the scale word is left out. For 2001.5 this makes "
    // дві тисячі", the next step adds " одна", and the fraction is 50.
    if (!text.isEmpty())
        text += FormOf(thousands, QStringLiteral(" тисяча"), QStringLiteral(" тисячі"), QStringLiteral(" тисяч"));
    text += ThreeDigits(whole % 1000, false, UaUnits, UaTens, UaHundreds);
    // The Ukrainian words begin with a blank, so the joined text does too and is trimmed on the
    // left.
    return LeftTrimmed(text + QLatin1Char(' ') + cstr1 + QLatin1Char(' ') + fraction + QLatin1Char(' ') + cstr2);
}
