#include "telephone.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <QRegularExpression>
#include <string>

namespace phone {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// An extension at the end: its word or sign after the number's last digit (or its closing
// parenthesis), then its digits. The Portuguese words are turned into "ext.", which
// libphonenumber knows, so that it, too, sees the extension for what it is.
const QRegularExpression& extensionAtEnd() {
    static const QRegularExpression pattern(
        QStringLiteral("^(.*[0-9)])[\\s,;]*(?:ramal|ram\\.?|r\\.?|ext(?:ens[aã]o)?\\.?|x|#|,|;)"
                       "\\s*:?\\s*([0-9]{1,7})\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The "xx" that stands for the carrier's code after the trunk 0: "0xx11", "(0 xx 21) …".
const QRegularExpression& carrierPlaceholder() {
    static const QRegularExpression pattern(QStringLiteral("0\\s*xx"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

int digitCount(const QString& text) {
    int count = 0;
    for (QChar c : text)
        if (c.isDigit()) ++count;
    return count;
}

// A Brazilian national number (area code and subscriber's number) that libphonenumber finds no
// number of: when it has 8 or 9 digits the area code is missing; when the subscriber's number
// has the 8 digits of a mobile of before the ninth digit, the 9 is.
Problem brazilianHint(const PhoneNumberUtil& util, const std::string& national) {
    if (national.size() == 8 || national.size() == 9) return Problem::NoAreaCode;
    if (national.size() == 10 && national[2] >= '6' && national[2] <= '9') {
        PhoneNumber withNine;
        withNine.set_country_code(55);
        const std::string nine = national.substr(0, 2) + '9' + national.substr(2);
        withNine.set_national_number(std::stoull(nine));
        if (util.IsValidNumber(withNine) && util.GetNumberType(withNine) == PhoneNumberUtil::MOBILE)
            return Problem::NoNinthDigit;
    }
    return Problem::None;
}

}  // namespace

Number parse(const QString& typed) {
    Number number;
    QString text = typed.trimmed();
    if (text.isEmpty()) {
        number.problem = Problem::Empty;
        return number;
    }
    if (digitCount(text) == 0) {
        number.problem = Problem::NoDigits;
        return number;
    }
    if (const QRegularExpressionMatch match = extensionAtEnd().match(text); match.hasMatch()) {
        number.extension = match.captured(2);
        text = match.captured(1);
    }
    text.replace(carrierPlaceholder(), QStringLiteral("0"));
    for (QChar c : text) {
        if (c.isLetter()) {
            number.problem = Problem::Letters;
            return number;
        }
    }

    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber parsed;
    switch (util.Parse(text.toStdString(), kDefaultRegion, &parsed)) {
        case PhoneNumberUtil::NO_PARSING_ERROR:
            break;
        case PhoneNumberUtil::INVALID_COUNTRY_CODE_ERROR:
            number.problem = Problem::UnknownCountry;
            return number;
        case PhoneNumberUtil::TOO_LONG_NSN:
            number.problem = Problem::TooLong;
            return number;
        case PhoneNumberUtil::NOT_A_NUMBER:
            // libphonenumber takes fewer than three digits for no number at all.
            number.problem = digitCount(text) < 3 ? Problem::TooShort : Problem::NotValid;
            return number;
        default:  // too short after the international prefix, or as a national number
            number.problem = Problem::TooShort;
            return number;
    }
    if (!util.IsValidNumber(parsed)) {
        std::string national;
        util.GetNationalSignificantNumber(parsed, &national);
        if (parsed.country_code() == 55) number.problem = brazilianHint(util, national);
        if (number.problem == Problem::None) {
            switch (util.IsPossibleNumberWithReason(parsed)) {
                case PhoneNumberUtil::TOO_SHORT:
                    number.problem = Problem::TooShort;
                    break;
                case PhoneNumberUtil::TOO_LONG:
                    number.problem = Problem::TooLong;
                    break;
                case PhoneNumberUtil::INVALID_COUNTRY_CODE:
                    number.problem = Problem::UnknownCountry;
                    break;
                default:
                    number.problem = Problem::NotValid;
            }
        }
        return number;
    }
    // An extension libphonenumber found itself ("x12", "#1") is set apart as well.
    if (number.extension.isEmpty() && parsed.has_extension())
        number.extension = QString::fromStdString(parsed.extension());
    parsed.clear_extension();
    std::string e164, international;
    util.Format(parsed, PhoneNumberUtil::E164, &e164);
    util.Format(parsed, PhoneNumberUtil::INTERNATIONAL, &international);
    number.e164 = QString::fromStdString(e164);
    number.international = QString::fromStdString(international);
    return number;
}

}  // namespace phone
