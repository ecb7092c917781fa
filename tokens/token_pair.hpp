#pragma once

#include "input/input_stream.hpp"
#include "tokens/decimal.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The judgement of one pair of tokens: the output's token and the answer's token at the same
// place, compared as strings, as integers or as real numbers within a tolerance. A token is a
// maximal run of bytes other than white space (0x20, 0x09-0x0D).

// How a pair of tokens is compared.
struct token_settings {
    bool case_sensitive = true;                // false: A-Z equal a-z, and nothing else folds
    std::optional<decimal_tolerance> absolute; // accepted when |s - a| <= absolute
    std::optional<decimal_tolerance> relative; // accepted when |s - a| <= relative * |a|
    // An answer token of the grammar sign? digit+ is compared exactly by value, tolerances or not;
    // so with no tolerance set, integers are compared by value and everything else as strings.
    bool integers_exact = false;
};

// A tolerance given as text: a non-negative decimal of the number grammar (`1e-6`, `0.000001`,
// `.5`), held exactly. nullopt for text that is not one, a negative value, more significant digits
// than a decimal_tolerance holds, or an exponent of more than 18 digits.
std::optional<decimal_tolerance> parse_tolerance(std::string_view text);

// What a pair of tokens came to.
enum class token_difference : unsigned char {
    none,              // accepted
    strings_differ,    // compared as strings, and not equal under the case setting
    not_a_number,      // the answer's token is a number (of the grammar compared) and the output's is not
    outside_tolerance, // both numbers, and the value is outside every tolerance set
    integers_differ,   // the answer's token is an integer compared exactly, and the values differ
};

// How the answer's token was compared.
enum class answer_kind : unsigned char { string, integer, real };

struct token_judgement {
    token_difference difference = token_difference::none;
    answer_kind compared_as = answer_kind::string;
    // For outside_tolerance: |s - a| and |s - a| / |a| (infinite where a = 0) as estimates for
    // display, and which of the tolerances set they break (every one set: one kept would accept).
    decimal_estimate absolute_error;
    decimal_estimate relative_error;
    bool absolute_broken = false;
    bool relative_broken = false;

    [[nodiscard]] bool accepted() const { return difference == token_difference::none; }
};

// The state of one token's bytes read so far, of fixed size and copyable. The token loop passes
// over bytes that both sides hold alike; when a token turns out to differ somewhere after its
// start (possibly after its buffers were replaced), the loop has fed that common prefix here, in
// pieces, once, and the judgement goes on from it for both sides.
class token_prefix {
public:
    // User-provided, so that token_prefix{} does not first zero the digits that an empty prefix
    // never reads.
    token_prefix() {} // NOLINT(modernize-use-equals-default)
    // Adds bytes of the token, none of them white space.
    void feed(const unsigned char* begin, const unsigned char* end) { scan_.feed(begin, end); }
    void reset() { scan_.number_head::reset(); }

    [[nodiscard]] const number_scan& scan() const { return scan_; }

private:
    number_scan scan_;
};

// Strings and integers are compared exactly at any length, and so is every pair of numbers of up
// to kept_digit_count (1024) significant digits each, at any power of ten, and every pair at an
// absolute tolerance whose two numbers share their sign and power of ten, at any length. What
// fixed memory cannot settle, where the digits past a number's first 1024 would decide:
// - two numbers of different powers of ten (0.999... against 1.000...) of which either has more
//   than 1024 significant digits, since their later digits lie in different places;
// - a relative tolerance where the answer has more than 1024 significant digits, since the
//   bound rel * |a| then has more digits than are kept.
// There the output is accepted when the digits past the kept ones could bring it within the
// tolerance. An exponent written with a value of 10^18 or more counts as 10^18.
//
// Judges one token pair whose common prefix (the bytes both sides held alike from the token's
// start) is `common`, with each stream positioned at its first byte after that prefix (either may
// be at white space or the end of its data: that token ended there). Reads each token to its end
// and leaves each stream at the first byte after it (white space, or the end of the data).
// Never inlined: the token loops are flattened, and taking in the whole exact judgement, which the
// quick judgement below spares most pairs, made a program's single source take a minute to compile.
[[gnu::noinline]] token_judgement judge_token_pair(const token_prefix& common, input_stream& player,
                                                   input_stream& answer, const token_settings& settings);

// The quick judgement of a pair of short numbers that lie whole in their buffers, starting at
// `player_token` and `answer_token` there: tokens of the number grammar with at most 19 mantissa
// digits (leading zeros counted) and exponents of at most four digits, decided exactly in integer
// arithmetic. Where the pair is such a one and accepted, sets `judgement`, leaves each stream at
// the first byte after its token and gives true; otherwise gives false with both streams as they
// were, for judge_token_pair to decide.
bool judge_short_numbers(const unsigned char* player_token, input_stream& player, const unsigned char* answer_token,
                         input_stream& answer, const token_settings& settings, token_judgement& judgement);
