/*
 * Swaps flag emoji in UTF-8 text for single private-use characters that the font draws as flags.
 * BuildMap turns the region table and a few special sequences into flag and glyph pairs, numbered
 * by position. FlagMap keeps that list for the whole run, and FixFlags applies it pair by pair.
 */
#include "economy/CountryFlagMapper.h"

#include <array>
#include <string_view>

#include "platform/ui/widgets/RtlText.h"

namespace {

// The shared encoder; every code point here is a valid scalar value.
std::string Utf8(std::u32string_view s) { return ui::Utf8::Encode(std::u32string(s)); }

// A regional-indicator pair for a two-letter region code.
std::string RegionFlag(std::string_view code) {
    // Expects two capital letters, each shifted by its distance from A: "AF" gives U+1F1E6 and
    // U+1F1EB.
    const std::u32string pair{static_cast<char32_t>(0x1F1E6 + (code[0] - 'A')),
                              static_cast<char32_t>(0x1F1E6 + (code[1] - 'A'))};
    return Utf8(pair);
}

// Black flag, the tag letters of a subdivision code, cancel tag.
std::string SubdivisionFlag(std::string_view code) {
    std::u32string s{0x1F3F4};
    // Tag characters mirror ASCII at an offset of 0xE0000, so 'g' (0x67) becomes U+E0067.
    for (char c : code) s += static_cast<char32_t>(0xE0000 + static_cast<unsigned char>(c));
    s += static_cast<char32_t>(0xE007F);
    return Utf8(s);
}

// The order is part of the data, because a code's position decides its glyph; inserting or moving
// one shifts the glyphs after it. Codes are two letters with one space between, also across the
// joined rows, as BuildMap steps by three.
constexpr std::string_view kRegions =
    "AF AX AL DZ AS AD AO AI AQ AG AR AM AW AU AT AZ BS BH BD BB BY BE BZ BJ BM BT BO BA BW BV BR IO VG BN BG BF "
    "BI KH CM CA IC CV BQ KY CF EA TD CL CX CC CO KM CG CD CK CR HR CU CW CY CZ DK DJ DM DO EC EG SV GQ ER EE ET "
    "EU FK FO FJ FI FR GF PF TF GA GM GE DE GH GI GR GL GD GP GU GT GG GN GW GY HT HM HN HK HU IS IN ID IR IQ IE "
    "IM IL IT CI JM JP JE JO KZ KE KI XK KW KG LA LV LB LS LR LY LI LT LU MO MK MG MW MY MV ML MT MH MQ MR MU YT "
    "MX FM MD MC MN ME MS MA MZ MM NA NR NP NL NC NZ NI NE NG NU NF KP MP NO OM PK PW PS PA PG PY PE PH PN PL PT "
    "PR QA RE RO RU RW WS SM SA SN RS SC SL SG SX SK SI SB SO ZA GS KR SS ES LK BL SH KN LC MF PM VC SD SR SJ SE "
    "CH SY ST TW TJ TZ TH TL TG TK TO TT TA TN TR TM TC TV UG UA AE GB US UY UZ VU VA VE VN WF EH YE ZM ZW";

std::vector<std::pair<std::string, std::string>> BuildMap() {
    std::vector<std::string> keys;
    // The bound lets the last code through although no space follows it.
    for (std::size_t at = 0; at + 1 < kRegions.size(); at += 3) keys.push_back(RegionFlag(kRegions.substr(at, 2)));
    for (std::string_view sub : {"gbeng", "gbsct", "gbwls"}) keys.push_back(SubdivisionFlag(sub));
    // The pirate flag: black flag, zero-width joiner, skull and crossbones, variation selector.
    keys.push_back(Utf8(U"\U0001F3F4\u200D\u2620\uFE0F"));
    // Kept out of the table because its glyph comes last, after the special flags.
    keys.push_back(RegionFlag("CN"));

    // The glyphs run from U+E001 in table order; three code points the font uses otherwise are
    // left out.
    std::vector<std::pair<std::string, std::string>> map;
    // The first 27 codes take U+E001 to U+E01B; the 28th, "BA", would get U+E01C, which is
    // skipped, so it takes U+E01D.
    char32_t glyph = 0xE001;
    for (auto& key : keys) {
        while (glyph == 0xE01C || glyph == 0xE0F0 || glyph == 0xE101) ++glyph;
        map.emplace_back(std::move(key), Utf8(std::u32string(1, glyph++)));
    }
    return map;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& CountryFlagMapper::FlagMap() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::pair<std::string, std::string>> map = BuildMap();
    return map;
}

std::string CountryFlagMapper::FixFlags(const std::string& input) {
    std::string text = input;
    for (const auto& [flag, glyph] : FlagMap()) {
        std::size_t at = text.find(flag);
        if (at == std::string::npos) continue;
        std::string out;
        // The old length is enough, since a flag of at least 8 bytes becomes a glyph of 3.
        out.reserve(text.size());
        std::size_t from = 0;
        for (; at != std::string::npos; at = text.find(flag, from)) {
            out.append(text, from, at - from);
            out += glyph;
            // The search resumes after the whole flag, and the text between matches is copied
            // unchanged. Inserted glyphs can't match a later flag, as no flag contains a
            // private-use character.
            from = at + flag.size();
        }
        out.append(text, from, std::string::npos);
        text = std::move(out);
    }
    return text;
}
