#include "core/processor_features.hpp"
#include "model/checker_model.hpp"
#include "numbers/number_comparison.hpp"
#include "numbers/number_read.hpp"
#include "numbers/number_text_scan.hpp"
#include "simd/block.hpp"
#include "support/memory_source.hpp"
#include "support/number_kernels.hpp"
#include "support/sequence_rules.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using number_detail::is_digit;
using number_detail::is_sign;
using number_detail::is_space;

// Lengths around the 16-, 32- and 64-byte edges of the vector widths and rounds.
const std::vector<std::size_t>& edge_lengths()
{
    static const std::vector<std::size_t> lengths = [] {
        std::vector<std::size_t> made;
        for (const std::size_t edge : {0U, 16U, 32U, 48U, 64U, 96U, 128U, 192U}) {
            for (std::size_t length = edge < 2 ? 0 : edge - 2; length <= edge + 2; ++length) {
                made.push_back(length);
            }
        }
        return made;
    }();
    return lengths;
}

// A buffer whose first byte lies on a 64-byte boundary, so that offsets into it set the alignment.
struct aligned_bytes {
    alignas(64) unsigned char bytes[512];
};

// Bytes that are mostly number text, with the bytes just outside its classes ('/', ':', ',',
// 0x08, 0x0E, 0x1F, 0x21) and some high bytes among them.
// cppcheck-suppress constParameter ; drawing a number changes the engine
unsigned char number_text_byte(std::mt19937_64& random)
{
    static constexpr unsigned char alphabet[] = {'0', '1', '5', '9', ' ', ' ', '\n', '\r', '\t', '\v', '\f', '+', '-',
                                                 '0', '7', '3', '/', ':', ',', 0x08, 0x0E, 0x1F, 0x21, 0xB0, 0xFF};
    return alphabet[random() % sizeof alphabet];
}

void fill_random(unsigned char* bytes, std::size_t count, std::mt19937_64& random, bool any_byte)
{
    for (std::size_t index = 0; index < count; ++index) {
        bytes[index] = any_byte ? static_cast<unsigned char>(random()) : number_text_byte(random);
    }
}

// The number steps that identical bytes take in [0, to), from the start of a step: one for each
// sign and one for each run of digits that no sign leads.
std::uint64_t steps_in(const unsigned char* bytes, std::size_t to)
{
    std::uint64_t steps = 0;
    for (std::size_t index = 0; index < to; ++index) {
        const bool led = index != 0 && (is_digit(bytes[index - 1]) || is_sign(bytes[index - 1]));
        steps += is_sign(bytes[index]) || (is_digit(bytes[index]) && !led) ? 1U : 0U;
    }
    return steps;
}

void expect_same_bits(const number_text_bits& got, const number_text_bits& plain, const std::string& where)
{
    EXPECT_EQ(got.digit, plain.digit) << where;
    EXPECT_EQ(got.sign, plain.sign) << where;
    EXPECT_EQ(got.other, plain.other) << where;
}

TEST(NumberKernels, ClassifyLikePlainAtEveryAlignment)
{
    std::mt19937_64 random(1);
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (const bool any_byte : {false, true}) {
            aligned_bytes buffer{};
            fill_random(buffer.bytes, sizeof buffer.bytes, random, any_byte);
            for (std::size_t offset = 0; offset < 64; ++offset) {
                const std::string where = std::string(name_of(kernels.level)) + " at offset " + std::to_string(offset);
                expect_same_bits(kernels.classify(buffer.bytes + offset),
                                 classify_number_text<kernel_level::plain>(buffer.bytes + offset), where);
                EXPECT_EQ(kernels.space_bytes(buffer.bytes + offset),
                          space_bytes<kernel_level::plain>(buffer.bytes + offset))
                    << where;
            }
        }
        // Every byte value in every one of the 64 places, among bytes of each class.
        for (const char background : {'5', ' ', '-', 'x'}) {
            for (unsigned place = 0; place < 64; ++place) {
                for (unsigned value = 0; value < 256; ++value) {
                    unsigned char bytes[64];
                    std::fill(std::begin(bytes), std::end(bytes), static_cast<unsigned char>(background));
                    bytes[place] = static_cast<unsigned char>(value);
                    const number_text_bits bits = kernels.classify(bytes);
                    const std::uint64_t bit = std::uint64_t{1} << place;
                    const std::string where = std::string(name_of(kernels.level)) + " byte " + std::to_string(value) +
                                              " at " + std::to_string(place);
                    EXPECT_EQ((bits.digit & bit) != 0, is_digit(value)) << where;
                    EXPECT_EQ((bits.sign & bit) != 0, is_sign(value)) << where;
                    EXPECT_EQ((bits.other & bit) != 0, !(is_digit(value) || is_sign(value) || is_space(value)))
                        << where;
                    EXPECT_EQ((kernels.space_bytes(bytes) & bit) != 0, is_space(value)) << where;
                    expect_same_bits(bits, classify_number_text<kernel_level::plain>(bytes), where);
                }
            }
        }
    }
}

// A change that ends the search over identical bytes: a byte that differs on the answer's side,
// or the same byte on both sides that is not number text.
enum class stop_kind { none, answer_differs, other_byte_on_both };

// Where the two sides lie in their buffers, how many bytes are searched and what ends the search.
struct search_case {
    std::size_t player_offset;
    std::size_t answer_offset;
    std::size_t length;
    stop_kind kind;
    std::size_t place; // of the change
};

// Runs one level's searches on identical number text with the case's change, and checks the
// stop, and the steps counted on the way, against plain and the bytes themselves.
void expect_search_stop(const number_kernels& kernels, const search_case& each, std::mt19937_64& random)
{
    aligned_bytes player{};
    aligned_bytes answer{};
    unsigned char* const p = player.bytes + each.player_offset;
    unsigned char* const a = answer.bytes + each.answer_offset;
    for (std::size_t index = 0; index < each.length; ++index) {
        p[index] = a[index] = static_cast<unsigned char>("0123456789 +-\r\n\t"[random() % 16]);
    }
    if (each.kind == stop_kind::answer_differs) {
        a[each.place] = p[each.place] == '7' ? '8' : '7';
    } else if (each.kind == stop_kind::other_byte_on_both) {
        p[each.place] = a[each.place] = static_cast<unsigned char>("x/:\0\x0E\x80"[random() % 6]);
    }
    const std::size_t expected = each.kind == stop_kind::none ? each.length : each.place;
    const std::string where = std::string(name_of(kernels.level)) + " offsets " + std::to_string(each.player_offset) +
                              "/" + std::to_string(each.answer_offset) + " length " + std::to_string(each.length) +
                              " stop at " + std::to_string(expected);
    ASSERT_EQ(find_number_text_stop_bytewise(p, a, each.length), expected) << where;
    EXPECT_EQ(kernels.find_stop(p, a, each.length), expected) << where;
    counted_number_steps counted;
    EXPECT_EQ(kernels.find_stop_counting(p, a, each.length, counted), expected) << where;
    EXPECT_LE(counted.end, expected) << where;
    EXPECT_LT(expected - counted.end, 64U) << where << ": whole rounds passed uncounted";
    EXPECT_EQ(counted.count, steps_in(p, counted.end)) << where;
    EXPECT_EQ(counted.newlines, static_cast<std::uint64_t>(std::count(p, p + counted.end, '\n'))) << where;
}

std::vector<search_case> search_cases()
{
    const std::size_t places[] = {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 95, 96, 127, 128, 129, 191};
    std::vector<search_case> cases;
    for (std::size_t player_offset = 0; player_offset < 64; ++player_offset) {
        const std::size_t answer_offset = (player_offset * 7 + 3) % 64;
        for (const std::size_t length : edge_lengths()) {
            cases.push_back({player_offset, answer_offset, length, stop_kind::none, 0});
            for (const stop_kind kind : {stop_kind::answer_differs, stop_kind::other_byte_on_both}) {
                for (const std::size_t place : places) {
                    if (place < length) {
                        cases.push_back({player_offset, answer_offset, length, kind, place});
                    }
                }
            }
        }
    }
    return cases;
}

TEST(NumberKernels, SearchesStopWherePlainStopsAroundVectorEdges)
{
    std::mt19937_64 random(2);
    const std::vector<search_case> cases = search_cases();
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (const search_case& each : cases) {
            expect_search_stop(kernels, each, random);
        }
    }
}

TEST(NumberKernels, SearchesCountLikePlainOnRandomNumberText)
{
    std::mt19937_64 random(3);
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (int round = 0; round < 2000; ++round) {
            aligned_bytes player{};
            aligned_bytes answer{};
            const std::size_t offset = random() % 64;
            const std::size_t length = random() % (sizeof player.bytes - offset);
            fill_random(player.bytes + offset, length, random, false);
            std::copy_n(player.bytes + offset, length, answer.bytes + offset);
            if (random() % 2 == 0 && length != 0) {
                answer.bytes[offset + random() % length] ^= 0x01;
            }
            const unsigned char* const p = player.bytes + offset;
            const unsigned char* const a = answer.bytes + offset;
            const std::size_t plain_stop = find_number_text_stop_bytewise(p, a, length);
            counted_number_steps plain_counted;
            ASSERT_EQ(find_number_text_stop_counting<kernel_level::plain>(p, a, length, plain_counted), plain_stop);
            counted_number_steps counted;
            const std::string where = std::string(name_of(kernels.level)) + " round " + std::to_string(round);
            EXPECT_EQ(kernels.find_stop(p, a, length), plain_stop) << where;
            EXPECT_EQ(kernels.find_stop_counting(p, a, length, counted), plain_stop) << where;
            EXPECT_EQ(counted.end, plain_counted.end) << where;
            EXPECT_EQ(counted.count, plain_counted.count) << where;
            EXPECT_EQ(counted.count, steps_in(p, counted.end)) << where;
            EXPECT_EQ(counted.newlines, static_cast<std::uint64_t>(std::count(p, p + counted.end, '\n'))) << where;
        }
    }
}

// Identical number text over several rounds of blocks, with a digit or a sign at the last byte
// of each block and a digit at the first of the next, so that steps run across every boundary;
// a stop at every place, by a byte that differs or by the same byte that is not number text on
// both sides, must end the search there and leave the steps before it counted.
TEST(NumberKernels, SearchesStopAtEveryPlaceOfARound)
{
    constexpr std::size_t length = 64 * 14 + 37;
    std::mt19937_64 random(4);
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (const std::size_t offset : {0U, 1U, 63U}) {
            std::vector<unsigned char> player(offset + length + 64);
            unsigned char* const p = player.data() + offset;
            for (std::size_t index = 0; index < length; ++index) {
                p[index] = static_cast<unsigned char>("0123456789 +-\r\n\t"[random() % 16]);
            }
            for (std::size_t boundary = 64; boundary < length; boundary += 64) {
                p[boundary - 1] = static_cast<unsigned char>("7-+"[boundary / 64 % 3]);
                p[boundary] = '5';
            }
            for (const stop_kind kind : {stop_kind::none, stop_kind::answer_differs, stop_kind::other_byte_on_both}) {
                for (std::size_t place = 0; place < (kind == stop_kind::none ? 1 : length); ++place) {
                    std::vector<unsigned char> changed_player = player;
                    std::vector<unsigned char> answer = player;
                    unsigned char* const cp = changed_player.data() + offset;
                    unsigned char* const a = answer.data() + offset;
                    if (kind == stop_kind::answer_differs) {
                        a[place] = cp[place] == '7' ? '8' : '7';
                    } else if (kind == stop_kind::other_byte_on_both) {
                        cp[place] = a[place] = 'x';
                    }
                    const std::size_t expected = kind == stop_kind::none ? length : place;
                    const std::string where = std::string(name_of(kernels.level)) + " offset " +
                                              std::to_string(offset) + " stop at " + std::to_string(expected);
                    ASSERT_EQ(find_number_text_stop_bytewise(cp, a, length), expected) << where;
                    ASSERT_EQ(kernels.find_stop(cp, a, length), expected) << where;
                    counted_number_steps counted;
                    ASSERT_EQ(kernels.find_stop_counting(cp, a, length, counted), expected) << where;
                    ASSERT_LE(counted.end, expected) << where;
                    ASSERT_LT(expected - counted.end, 64U) << where << ": whole blocks passed uncounted";
                    ASSERT_EQ(counted.count, steps_in(cp, counted.end)) << where;
                    ASSERT_EQ(counted.newlines, static_cast<std::uint64_t>(std::count(cp, cp + counted.end, '\n')))
                        << where;
                }
            }
        }
    }
}

// Identical number text longer than the rounds a byte lane counts before it is summed: a run of
// line ends longer than a lane holds, then lines of one digit, which set the same lanes in every
// round, and lines of signed numbers, up to a stop at every place of the last block. The counts
// the search leaves are those of the bytes before where it says it counted.
TEST(NumberKernels, SearchesCountEveryStepAndLineEndOverManyRounds)
{
    constexpr std::size_t line_end_run = 300;
    constexpr std::size_t rounds = 300;
    constexpr std::size_t last_block = rounds * 64;
    constexpr std::size_t signed_numbers_rounds = 16;
    std::vector<unsigned char> player(line_end_run, '\n');
    const std::string_view one_digit_line = "1\n";
    const std::string_view signed_numbers_line = "-12 +3\n";
    while (player.size() < last_block + 64) {
        const std::string_view line =
            player.size() < last_block - signed_numbers_rounds * 64 ? one_digit_line : signed_numbers_line;
        player.insert(player.end(), line.begin(), line.end());
    }
    player.resize(last_block + 64);
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (std::size_t stop = last_block; stop <= last_block + 64; ++stop) {
            std::vector<unsigned char> answer = player;
            if (stop != answer.size()) {
                answer[stop] = player[stop] == '7' ? '8' : '7';
            }
            const std::string where = std::string(name_of(kernels.level)) + " stop at " + std::to_string(stop);
            counted_number_steps counted;
            ASSERT_EQ(kernels.find_stop_counting(player.data(), answer.data(), player.size(), counted), stop) << where;
            ASSERT_LE(counted.end, stop) << where;
            ASSERT_LT(stop - counted.end, 64U) << where << ": whole blocks passed uncounted";
            EXPECT_EQ(counted.count, steps_in(player.data(), counted.end)) << where;
            EXPECT_EQ(counted.newlines,
                      static_cast<std::uint64_t>(std::count(player.data(), player.data() + counted.end, '\n')))
                << where;
        }
    }
}

// Every byte value at places in both rounds of identical number text, among digits, signs and
// line ends: the searches must stop at it exactly when it is not number text, and count the steps
// and line ends of the rounds before it, whatever class a level's lookup or compares give it.
TEST(NumberKernels, SearchesStopAndCountAlikeForEveryByteValue)
{
    constexpr std::size_t length = 128;
    const std::string_view pattern = "12 -3\n+45\t6\r7 8\v-9\f";
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (const std::size_t place : {0U, 1U, 31U, 32U, 63U, 64U, 65U, 100U, 127U}) {
            for (unsigned value = 0; value < 256; ++value) {
                std::vector<unsigned char> player(length);
                for (std::size_t index = 0; index < length; ++index) {
                    player[index] = static_cast<unsigned char>(pattern[index % pattern.size()]);
                }
                player[place] = static_cast<unsigned char>(value);
                const std::vector<unsigned char> answer = player;
                const std::size_t expected = number_detail::is_number_text(value) ? length : place;
                const std::string where = std::string(name_of(kernels.level)) + " byte " + std::to_string(value) +
                                          " at " + std::to_string(place);
                EXPECT_EQ(kernels.find_stop(player.data(), answer.data(), length), expected) << where;
                counted_number_steps counted;
                EXPECT_EQ(kernels.find_stop_counting(player.data(), answer.data(), length, counted), expected) << where;
                EXPECT_EQ(counted.end, expected / 64 * 64) << where;
                EXPECT_EQ(counted.count, steps_in(player.data(), counted.end)) << where;
                EXPECT_EQ(counted.newlines,
                          static_cast<std::uint64_t>(std::count(player.data(), player.data() + counted.end, '\n')))
                    << where;
            }
        }
    }
}

// Every pair of a kept byte (a zero, ' ' or above) and the kept byte after it, at the first, a
// middle and the last lane of a block of digits: the check must find a fault exactly where the pair holds
// one, and may find one or not where the byte after is not number text.
TEST(NumberKernels, KeptTextCheckFindsEveryFaultAtEveryLane)
{
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (const std::size_t lane : {0U, 33U, 63U}) {
            for (unsigned kept = 0; kept < 256; ++kept) {
                for (unsigned next = 0; next < 256; ++next) {
                    if ((kept != 0 && kept < ' ') || next < ' ' || !number_detail::is_number_text(next)) {
                        continue;
                    }
                    std::array<unsigned char, 64> kept_bytes{};
                    std::array<unsigned char, 64> next_bytes{};
                    kept_bytes.fill('5');
                    next_bytes.fill('5');
                    kept_bytes[lane] = static_cast<unsigned char>(kept);
                    next_bytes[lane] = static_cast<unsigned char>(next);
                    ASSERT_EQ(kernels.kept_block_faults(kept_bytes.data(), next_bytes.data()),
                              number_detail::kept_text_fault(kept, next))
                        << name_of(kernels.level) << " kept " << kept << " before " << next << " at lane " << lane;
                }
            }
        }
    }
}

// Every byte value at every lane of a block, and in the byte before it, among digits and among
// white space: the keep mask of spaced text keeps each byte but white space (every byte up to
// ' ') right after white space, and the check of control bytes finds exactly the bytes below ' '
// that are not white space.
TEST(NumberKernels, SpacedTextStepsTellEveryByteAtEveryLane)
{
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (const unsigned char background : {static_cast<unsigned char>('5'), static_cast<unsigned char>(' ')}) {
            for (std::size_t lane = 0; lane <= 64; ++lane) {
                for (unsigned value = 0; value < 256; ++value) {
                    // The block starts at byte 1; lane 64 is the byte before it.
                    std::array<unsigned char, 65> bytes{};
                    bytes.fill(background);
                    bytes[lane == 64 ? 0 : lane + 1] = static_cast<unsigned char>(value);
                    const unsigned char* const block = bytes.data() + 1;
                    std::uint64_t expected_keep = 0;
                    for (std::size_t index = 0; index < 64; ++index) {
                        const bool spaces = block[index] <= ' ' && block[index - 1] <= ' ';
                        expected_keep |= std::uint64_t{spaces ? 0U : 1U} << index;
                    }
                    const std::string where = std::string(name_of(kernels.level)) + " byte " + std::to_string(value) +
                                              " at lane " + std::to_string(lane) + " among " +
                                              std::to_string(background);
                    ASSERT_EQ(kernels.spaced_keep(block), expected_keep) << where;
                    if (lane != 64) {
                        ASSERT_EQ(kernels.control_bytes_found(block), value < ' ' && !is_space(value)) << where;
                    }
                }
            }
        }
    }
}

// Kept bytes of up to the most blocks a stretch takes, all ' ' (so that each lane counts once a
// block) or ' ' among digits, signs and the zeros past the kept bytes: the count of separators
// counts every ' ' and nothing else.
TEST(NumberKernels, SeparatorCountCountsEverySpaceOfEveryBlock)
{
    constexpr std::size_t most_blocks = 64;
    std::mt19937_64 random(5);
    std::vector<unsigned char> mixed(most_blocks * 64);
    const std::string kinds{' ', '5', '+', '\0', '!', '\xff'};
    for (unsigned char& byte : mixed) {
        byte = static_cast<unsigned char>(kinds[random() % kinds.size()]);
    }
    const std::vector<unsigned char> spaces(most_blocks * 64, ' ');
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (const std::vector<unsigned char>* kept :
             std::array<const std::vector<unsigned char>*, 2>{&mixed, &spaces}) {
            for (const std::size_t blocks : {std::size_t{1}, std::size_t{2}, std::size_t{17}, most_blocks}) {
                const auto expected = static_cast<std::uint64_t>(
                    std::count(kept->begin(), kept->begin() + static_cast<std::ptrdiff_t>(blocks * 64), ' '));
                EXPECT_EQ(kernels.separators_counted(kept->data(), blocks), expected)
                    << name_of(kernels.level) << ", " << blocks << " blocks";
            }
        }
    }
}

// A block of kept bytes, zeros past its last kept byte, against another that differs from it at one
// lane, every lane before, at and after the kept bytes' end, by a byte next to it in value or by a
// zero: a difference counts only at a kept byte.
TEST(NumberKernels, KeptBytesDifferOnlyAtAKeptByte)
{
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (const std::size_t kept_count : {0U, 1U, 31U, 63U, 64U}) {
            std::array<unsigned char, 64> kept{};
            for (std::size_t index = 0; index < kept_count; ++index) {
                kept[index] = index % 7 == 3 ? ' ' : static_cast<unsigned char>('0' + index % 10);
            }
            EXPECT_FALSE(kernels.kept_bytes_differ(kept.data(), kept.data())) << kept_count << " kept";
            for (std::size_t lane = 0; lane < 64; ++lane) {
                for (const int change : {1, -1, 0x80, 0}) {
                    std::array<unsigned char, 64> other = kept;
                    other[lane] = static_cast<unsigned char>(change == 0 ? 0 : kept[lane] + change);
                    const bool expected = lane < kept_count && other[lane] != kept[lane];
                    ASSERT_EQ(kernels.kept_bytes_differ(kept.data(), other.data()), expected)
                        << name_of(kernels.level) << ", " << kept_count << " kept, lane " << lane << " changed by "
                        << change;
                }
            }
        }
    }
}

TEST(NumberKernels, SkipZeroDigitsLikePlainAroundVectorEdges)
{
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (std::size_t offset = 0; offset < 64; ++offset) {
            for (const std::size_t zeros : edge_lengths()) {
                // Bytes next to '0' in value, and '0' with its high bit set, end the zeros too.
                for (const int after : {0x31, 0x2F, 0x39, 0x20, 0x00, 0x30 | 0x80}) {
                    aligned_bytes buffer{};
                    unsigned char* const begin = buffer.bytes + offset;
                    std::fill_n(begin, zeros, '0');
                    begin[zeros] = static_cast<unsigned char>(after);
                    std::fill(begin + zeros + 1, std::end(buffer.bytes), '0');
                    const std::string where = std::string(name_of(kernels.level)) + " offset " +
                                              std::to_string(offset) + ", " + std::to_string(zeros) + " zeros";
                    EXPECT_EQ(kernels.skip_zero_digits(begin, begin + zeros + 1), begin + zeros) << where;
                    // The range ends inside the zeros: the bytes after it are never looked at.
                    EXPECT_EQ(kernels.skip_zero_digits(begin, begin + zeros), begin + zeros) << where;
                    if (zeros != 0) {
                        EXPECT_EQ(kernels.skip_zero_digits(begin, begin + zeros - 1), begin + zeros - 1) << where;
                    }
                }
            }
        }
    }
}

// Longer than 32 bytes, the texts are never the same, at every level: a number's text in a window
// is up to 63 bytes long, and the pairing of numbers must stop at the same one at each level.
TEST(NumberKernels, SameBytesLooksAtTheFirstLengthBytesOnly)
{
    for (const number_kernels& kernels : runnable_number_kernels()) {
        for (std::size_t offset = 0; offset < 64; offset += 5) {
            for (unsigned length = 0; length < 64; ++length) {
                for (unsigned differing = 0; differing < 64; ++differing) {
                    aligned_bytes left{};
                    aligned_bytes right{};
                    for (std::size_t index = 0; index < 64; ++index) {
                        left.bytes[offset + index] = right.bytes[offset + index] =
                            static_cast<unsigned char>('0' + index % 10);
                    }
                    right.bytes[offset + differing] ^= 0x80;
                    const bool expected = length <= 32 && differing >= length;
                    const unsigned char* const l = left.bytes + offset;
                    const unsigned char* const r = right.bytes + offset;
                    const std::string where = std::string(name_of(kernels.level)) + " length " +
                                              std::to_string(length) + " differing at " + std::to_string(differing);
                    ASSERT_EQ(same_bytes<kernel_level::plain>(l, r, length), expected) << where;
                    EXPECT_EQ(kernels.same_bytes(l, r, length), expected) << where;
                    EXPECT_EQ(kernels.same_bytes(r, l, length), expected) << where;
                }
            }
        }
    }
}

TEST(NumberWords, EitherByteOrderPutsTheFirstByteLowest)
{
    const unsigned char bytes[8] = {0x31, 0x32, 0x33, 0x34, 0x20, 0x2D, 0x0A, 0xFF};
    std::uint64_t expected = 0;
    std::uint64_t copied_on_big = 0; // a copy on a big-endian processor has the first byte highest
    for (unsigned index = 0; index < 8; ++index) {
        expected |= std::uint64_t{bytes[index]} << (8U * index);
        copied_on_big |= std::uint64_t{bytes[index]} << (8U * (7U - index));
    }
    EXPECT_EQ(number_detail::first_byte_lowest<std::endian::little>(expected), expected);
    EXPECT_EQ(number_detail::first_byte_lowest<std::endian::big>(copied_on_big), expected);
    EXPECT_EQ(number_detail::load_word(bytes), expected);
}

TEST(NumberWords, NonDigitBitsMarkExactlyTheBytesThatAreNoDigits)
{
    std::mt19937_64 random(4);
    for (unsigned place = 0; place < 8; ++place) {
        for (unsigned value = 0; value < 256; ++value) {
            unsigned char bytes[8];
            for (unsigned char& byte : bytes) {
                byte = static_cast<unsigned char>(random());
            }
            bytes[place] = static_cast<unsigned char>(value);
            std::uint64_t expected = 0;
            for (unsigned index = 0; index < 8; ++index) {
                expected |= is_digit(bytes[index]) ? 0 : std::uint64_t{0x80} << (8U * index);
            }
            EXPECT_EQ(number_detail::non_digit_bits(number_detail::load_word(bytes)), expected)
                << "byte " << value << " at " << place;
        }
    }
}

// Forces a kernel level for one comparison and puts back the one before.
class forced_level {
public:
    explicit forced_level(kernel_level level) : before_(chosen_kernel_level()) { force_kernel_level(level); }
    ~forced_level() { force_kernel_level(before_); }
    forced_level(const forced_level&) = delete;
    forced_level& operator=(const forced_level&) = delete;

private:
    kernel_level before_;
};

comparison_outcome compare_at(kernel_level level, sequence_rule rule, step_count count, const std::string& player_text,
                              const std::string& answer_text, std::size_t capacity)
{
    const forced_level forced(level);
    memory_source player_source(player_text, {});
    memory_source answer_source(answer_text, {});
    input_stream player(player_source, capacity);
    input_stream answer(answer_source, capacity);
    return compare_by_sequence_rule(rule, count, player, answer);
}

std::string describe(const comparison_outcome& outcome)
{
    return std::string(outcome.result == verdict::right ? "right" : "differs") + " at step " +
           std::to_string(outcome.step) + ", player at " + std::to_string(outcome.player.offset) + " holding " +
           std::to_string(static_cast<int>(outcome.player.held)) + ", answer at " +
           std::to_string(outcome.answer.offset) + " holding " + std::to_string(static_cast<int>(outcome.answer.held));
}

constexpr sequence_rule all_rules[] = {sequence_rule::grid, sequence_rule::column, sequence_rule::row};
constexpr std::size_t capacities[] = {100, 1000, 1U << 16};

comparison_outcome model_outcome(sequence_rule rule, const std::string& player, const std::string& answer)
{
    switch (rule) {
    case sequence_rule::grid:
        return checker_model::grid_numbers(player, answer);
    case sequence_rule::column:
        return checker_model::column_numbers(player, answer);
    case sequence_rule::row:
        return checker_model::row_numbers(player, answer);
    }
    return {};
}

// Judges a pair at every runnable level, every rule, both step counts and several buffer sizes,
// each against the plain level's outcome, and the plain level against the model of the rules.
void expect_levels_agree(const std::string& player, const std::string& answer, const std::string& name)
{
    for (const sequence_rule rule : all_rules) {
        const comparison_outcome model = model_outcome(rule, player, answer);
        for (const step_count count : {step_count::kept, step_count::skipped}) {
            for (const std::size_t capacity : capacities) {
                const comparison_outcome plain = compare_at(kernel_level::plain, rule, count, player, answer, capacity);
                comparison_outcome expected = model;
                expected.step = count == step_count::kept ? model.step : plain.step;
                EXPECT_EQ(plain, expected)
                    << name << " at plain, rule " << static_cast<int>(rule) << ", capacity " << capacity << ": "
                    << describe(plain) << " where the model gives " << describe(model);
                for (const kernel_level level : runnable_kernel_levels()) {
                    const comparison_outcome outcome = compare_at(level, rule, count, player, answer, capacity);
                    // Where the steps passed over in bulk are not counted, the step told depends
                    // on the passes a level takes, as it does on the capacity.
                    comparison_outcome expected_at_level = plain;
                    expected_at_level.step = count == step_count::kept ? plain.step : outcome.step;
                    EXPECT_EQ(outcome, expected_at_level)
                        << name << " at " << name_of(level) << ", rule " << static_cast<int>(rule) << ", capacity "
                        << capacity << ": " << describe(outcome) << " where plain gives " << describe(plain);
                }
            }
        }
    }
}

// The outcome that every level and every rule must give, with the step kept.
void expect_outcome_everywhere(const std::string& player, const std::string& answer, const comparison_outcome& expected,
                               const std::string& name)
{
    for (const sequence_rule rule : all_rules) {
        for (const std::size_t capacity : capacities) {
            for (const kernel_level level : runnable_kernel_levels()) {
                const comparison_outcome outcome = compare_at(level, rule, step_count::kept, player, answer, capacity);
                EXPECT_EQ(outcome, expected) << name << " at " << name_of(level) << ", rule " << static_cast<int>(rule)
                                             << ", capacity " << capacity << ": " << describe(outcome);
            }
        }
    }
}

std::string repeated(const std::string& text, std::size_t count)
{
    std::string made;
    for (std::size_t index = 0; index < count; ++index) {
        made += text;
    }
    return made;
}

// Twenty sevens on each side, spaced differently so that no bytes are passed over as identical
// and the numbers are paired window by window; then a number `joined`, `pad` newlines later, that
// the other side writes as two numbers, split after `split` bytes. The pads put the joined
// number's bytes across the end of a 64-byte window wherever the windows begin.
struct split_number_case {
    std::size_t pad;
    std::string joined;
    std::size_t split;
};

TEST(NumberComparisonLevels, NumberAcrossTheWindowEdgeIsNotPairedAsTwo)
{
    std::vector<split_number_case> cases;
    for (std::size_t pad = 1; pad <= 64; ++pad) {
        for (const std::string joined : {"12345678", "+9081726354"}) {
            for (std::size_t split = 1; split < joined.size(); ++split) {
                cases.push_back({pad, joined, split});
            }
        }
    }
    constexpr std::size_t sevens = 20;
    for (const split_number_case& each : cases) {
        const std::string joined_side =
            repeated("7\n", sevens) + std::string(each.pad, '\n') + each.joined + repeated("\n9", 60) + "\n";
        const std::string split_side = repeated("7 ", sevens) + each.joined.substr(0, each.split) + " " +
                                       each.joined.substr(each.split) + repeated(" 9", 60) + " ";
        const std::string name =
            each.joined + " after " + std::to_string(each.pad) + " newlines, split after " + std::to_string(each.split);
        if (each.split == 1 && is_sign(static_cast<unsigned char>(each.joined[0]))) {
            // A sign alone is judged differently by each rule.
            expect_levels_agree(joined_side, split_side, name);
            expect_levels_agree(split_side, joined_side, name);
            continue;
        }
        const side_place joined_place{.offset = 2 * sevens + each.pad, .held = held_kind::number};
        const side_place split_place{.offset = 2 * sevens, .held = held_kind::number};
        expect_outcome_everywhere(
            joined_side, split_side,
            {.result = verdict::differs, .step = sevens + 1, .player = joined_place, .answer = split_place},
            name + ", joined by the player");
        expect_outcome_everywhere(
            split_side, joined_side,
            {.result = verdict::differs, .step = sevens + 1, .player = split_place, .answer = joined_place},
            name + ", joined by the answer");
    }
}

// Identical bytes are passed over up to the start of the last number that begins in them, and
// the next pairing of windows begins there: with a number of 64 bytes, it fills both windows.
TEST(NumberComparisonLevels, NumberFillingAWindow)
{
    struct filling_case {
        std::string filling;
        std::string answer_text; // in place of the filling number, then the answer's own spacing
        verdict result;
    };
    const std::string digits(64, '1');
    const std::string signed_digits = "-" + std::string(63, '2');
    const std::vector<filling_case> cases{
        {digits, digits, verdict::right},
        {digits, std::string(63, '1') + "2", verdict::differs},
        {digits, std::string(63, '1') + " 1", verdict::differs},
        {digits, digits + "1", verdict::differs},
        {digits, "+" + digits, verdict::right},
        {signed_digits, signed_digits, verdict::right},
        {signed_digits, signed_digits.substr(0, 63) + " 2", verdict::differs},
        {signed_digits, signed_digits.substr(0, 63) + "3", verdict::differs},
    };
    const std::string prefix = repeated("5 ", 30);
    for (const filling_case& each : cases) {
        const std::string player = prefix + each.filling + repeated("\n9", 60) + "\n";
        const std::string answer = prefix + each.answer_text + repeated(" 9", 60) + " ";
        const std::string name = each.filling.substr(0, 3) + "... against " + each.answer_text.substr(0, 3) + "..." +
                                 each.answer_text.substr(each.answer_text.size() - 3);
        for (const sequence_rule rule : all_rules) {
            for (const std::size_t capacity : capacities) {
                for (const kernel_level level : runnable_kernel_levels()) {
                    EXPECT_EQ(compare_at(level, rule, step_count::kept, player, answer, capacity).result, each.result)
                        << name << " at " << name_of(level) << ", rule " << static_cast<int>(rule) << ", capacity "
                        << capacity;
                }
            }
        }
        expect_levels_agree(player, answer, name);
    }
}

// Numbers as a judge's files hold them: mostly short, some signed, some with leading zeros,
// some longer than the digits kept for a number.
std::vector<std::string> random_numbers(std::mt19937_64& random, std::size_t count)
{
    std::vector<std::string> numbers;
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint64_t kind = random() % 20;
        std::string number = kind == 0 ? "-" : kind == 1 ? "+" : "";
        const std::size_t digits = kind == 2 ? 17 + random() % 60 : 1 + random() % 10;
        if (kind == 3) {
            number += "00";
        }
        for (std::size_t digit = 0; digit < digits; ++digit) {
            number.push_back(static_cast<char>('0' + random() % 10));
        }
        numbers.push_back(number);
    }
    return numbers;
}

// One number a line, `per_line` a line with spaces and CR LF, or white space of every kind.
// cppcheck-suppress constParameter ; drawing a number changes the engine
std::string written(const std::vector<std::string>& numbers, std::size_t per_line, std::mt19937_64& random)
{
    // The last one is wider than the 32 bytes within which a window's first numbers must start.
    static const char* const gaps[] = {" ",  "\t",  "  ",   "\r\n",
                                       "\v", "\f ", "\n\n", "\n                                      \n"};
    std::string text;
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        text += numbers[index];
        if (per_line == 0) {
            text += gaps[random() % std::size(gaps)];
        } else {
            text += (index + 1) % per_line == 0 ? "\r\n" : " ";
        }
    }
    return text;
}

// The text with each CR LF written as a tab and a space.
std::string alike_layout(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.replace(at, 2, "\t ");
    }
    return text;
}

TEST(NumberComparisonLevels, DifferentlySpacedPairsJudgedAlikeAtEveryLevel)
{
    std::mt19937_64 random(5);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> numbers = random_numbers(random, 20 + random() % 400);
        const std::string player = written(numbers, 1, random);
        const std::string name = "round " + std::to_string(round);
        const std::string same = written(numbers, 10, random);
        expect_levels_agree(player, same, name + ", the same numbers");
        expect_levels_agree(player, written(numbers, 0, random), name + ", the same numbers, any white space");

        const std::size_t changed_at = random() % numbers.size();
        std::vector<std::string> changed = numbers;
        char& last_digit = changed[changed_at].back();
        last_digit = last_digit == '9' ? '8' : static_cast<char>(last_digit + 1);
        expect_levels_agree(player, written(changed, 10, random), name + ", one digit changed");

        std::vector<std::string> split = numbers;
        if (split[changed_at].size() > 1) {
            split[changed_at].insert(1, " ");
        }
        expect_levels_agree(player, written(split, 10, random), name + ", one number split");

        std::vector<std::string> other = numbers;
        other[changed_at] = random() % 2 == 0 ? "x" : "-";
        expect_levels_agree(player, written(other, 10, random), name + ", text that is not a number");
        // Laid out alike, with other white space of the same length: paired many at a time.
        expect_levels_agree(player, alike_layout(written(other, 1, random)), name + ", alike, not a number");
        expect_levels_agree(player, alike_layout(player), name + ", alike");
        // A sign alone where the player repeats a number: chk_row_numbers keeps the answer's
        // last number, the one passed over last, and gives the right verdict.
        if (changed_at != 0) {
            std::vector<std::string> repeating = numbers;
            repeating[changed_at] = repeating[changed_at - 1];
            std::vector<std::string> sign_alone = repeating;
            sign_alone[changed_at] = "-";
            const std::string repeating_text = written(repeating, 1, random);
            const std::string sign_alone_text = alike_layout(written(sign_alone, 1, random));
            expect_levels_agree(repeating_text, sign_alone_text, name + ", alike, a sign alone");
            EXPECT_EQ(compare_at(kernel_level::plain, sequence_rule::row, step_count::kept, repeating_text,
                                 sign_alone_text, 1U << 16)
                          .result,
                      verdict::right)
                << name;
        }
        expect_levels_agree(player, alike_layout(written(changed, 1, random)), name + ", alike, one digit changed");

        std::vector<std::string> shorter(numbers.begin(), numbers.end() - 1);
        expect_levels_agree(player, written(shorter, 10, random), name + ", the last number left out");

        for (const sequence_rule rule : all_rules) {
            EXPECT_EQ(compare_at(kernel_level::plain, rule, step_count::kept, player, same, 1000).result,
                      verdict::right)
                << name;
        }
    }
}

// Numbers one a line against the same numbers ten a line or with white space of every kind, long
// enough to span several stretches of kept bytes, with one byte of one side changed at each place
// in turn to a byte that a pass over kept bytes could mistake: another digit, white space where a
// number stood and a digit where white space stood (a number split, two joined), a sign, text
// below '+' that is not white space, text above it, and a zero byte.
TEST(NumberComparisonLevels, OneByteChangedAtEveryPlaceOfSpacedNumbers)
{
    std::mt19937_64 random(11);
    const std::vector<std::string> numbers = random_numbers(random, 120);
    const std::string one_a_line = written(numbers, 1, random);
    const std::vector<std::string> spaced{written(numbers, 10, random), written(numbers, 0, random)};
    // An odd count, so that each replacement meets every place of a block; the control bytes and
    // the bytes just past '9' and among the signs' low nibbles test the check of kept text.
    const std::string replacements{'7',    ' ',    '\n',   '\t', '-', '+', '!',    '.',    'x',   '\0',
                                   '\x01', '\x0e', '\x1f', ';',  '=', ':', '\x7f', '\x80', '\xff'};
    for (const std::string& other_side : spaced) {
        for (const bool player_changed : {false, true}) {
            const std::string& unchanged = player_changed ? other_side : one_a_line;
            const std::string& original = player_changed ? one_a_line : other_side;
            for (std::size_t place = 0; place < original.size(); ++place) {
                std::string changed = original;
                changed[place] = replacements[place % replacements.size()];
                const std::string name = std::string(player_changed ? "player" : "answer") + "'s byte " +
                                         std::to_string(place) + " changed to " +
                                         std::to_string(static_cast<int>(changed[place]));
                if (player_changed) {
                    expect_levels_agree(changed, unchanged, name);
                } else {
                    expect_levels_agree(unchanged, changed, name);
                }
            }
        }
    }
}

// Two-digit numbers each ending a block of its own white space, laid out otherwise on the two
// sides, through many more blocks than a stretch may take: each block keeps two digits and a
// separator in the same lanes, which a count in byte lanes must not take past 255 blocks; the
// same with one digit changed at places far on, where the step told counts every number before.
TEST(NumberComparisonLevels, NumbersEachInABlockOfWhiteSpaceSpanManyStretches)
{
    std::mt19937_64 random(19);
    std::vector<std::string> numbers;
    for (std::size_t index = 0; index < 1000; ++index) {
        numbers.push_back(std::to_string(10 + random() % 90));
    }
    const auto spaced = [](const std::vector<std::string>& written_numbers, const std::string& gap) {
        std::string text;
        for (const std::string& number : written_numbers) {
            text += number + gap;
        }
        return text;
    };
    const std::string player = spaced(numbers, std::string(62, ' '));
    const std::string answer_gap = "\r\n" + std::string(60, '\t');
    expect_levels_agree(player, spaced(numbers, answer_gap), "the same numbers");
    // Past the first stretches, where one that took more than 255 blocks would count its numbers.
    for (const std::size_t changed_at : {560U, 600U, 640U, 700U}) {
        std::vector<std::string> changed = numbers;
        changed[changed_at].back() = changed[changed_at].back() == '9' ? '8' : '9';
        expect_levels_agree(player, spaced(changed, answer_gap), "number " + std::to_string(changed_at) + " changed");
    }
}

// Text that takes a step of another kind on both sides, laid out otherwise, at places that put
// it at every byte of a block wherever the stretches begin: a sign alone, which each rule judges
// as a step of its own, and text that is not a number, at which both sides stand still.
TEST(NumberComparisonLevels, StepOfAnotherKindOnBothSidesAmongSpacedNumbers)
{
    std::mt19937_64 random(13);
    const std::vector<std::string> numbers = random_numbers(random, 60);
    for (const std::string other_kind : {"-", "+", "x", "!"}) {
        for (std::size_t index = 1; index < numbers.size(); ++index) {
            std::vector<std::string> changed = numbers;
            changed[index] = other_kind;
            const std::string name = other_kind + " for number " + std::to_string(index);
            expect_levels_agree(written(changed, 1, random), written(changed, 10, random), name);
            expect_levels_agree(written(changed, 10, random), written(changed, 0, random), name + ", any white space");
        }
    }
}

// A number with a signed one right after it ("4-21"), the same on both sides laid out otherwise,
// at places that put the sign at every byte of a block wherever the stretches begin: two number
// steps with no white space between them.
TEST(NumberComparisonLevels, NumbersJoinedBySignsAmongSpacedNumbers)
{
    std::mt19937_64 random(17);
    const std::vector<std::string> numbers = random_numbers(random, 60);
    for (std::size_t index = 1; index < numbers.size(); ++index) {
        std::vector<std::string> joined = numbers;
        joined[index] = numbers[index - 1] + (index % 2 == 0 ? "-" : "+") + "21";
        const std::string name = "joined number " + std::to_string(index);
        expect_levels_agree(written(joined, 1, random), written(joined, 10, random), name);
        expect_levels_agree(written(joined, 10, random), written(joined, 0, random), name + ", any white space");
    }
}

// Numbers one a line against the same numbers with other white space of the same length, so that
// the sides are alike at one distance apart from the first number on, then one feature on each
// side that puts its first byte at every place of a block: a sign alone, one with a digit after
// it or joined to a number, a number reaching over a block's end, text that is not a number, a
// digit that differs, and a run of white space longer on one side, ending anywhere up to past the
// next block, before a number that is the same or not.
TEST(NumberComparisonLevels, FeaturesAtEveryPlaceOfAlikeStretches)
{
    struct feature {
        std::string player;
        std::string answer;
    };
    std::vector<feature> features{
        {"-", "-"}, {"+", "+"}, {"-5", "-5"},  {"4-21", "4-21"}, {"+4+2", "+4+2"}, {"123456789", "123456789"},
        {"x", "x"}, {"5", "6"}, {"45", "4 5"}, {"-", "- "},      {"3", "+3"}};
    for (const std::size_t run : std::initializer_list<std::size_t>{1, 2, 62, 63, 64, 65, 66, 127, 130}) {
        features.push_back({"6", std::string(run, ' ') + "6"});
        features.push_back({std::string(run, '\t') + "6", "6"});
        features.push_back({"6", std::string(run, '\r') + "7"});
    }
    for (std::size_t place = 0; place < 2 * simd::block_bytes; ++place) {
        // The first number's length sets the feature's place; the rest are one digit each.
        const std::string before = std::string(1 + place % 2, '8') + "\n" + repeated("7\n", place / 2);
        const std::string after = "\n" + repeated("9\n", 80);
        std::string answer_before = before;
        std::string answer_after = after;
        std::replace(answer_before.begin(), answer_before.end(), '\n', ' ');
        std::replace(answer_after.begin(), answer_after.end(), '\n', '\t');
        for (const feature& each : features) {
            const std::string player = before + each.player + after;
            const std::string answer = answer_before + each.answer + answer_after;
            const std::string name =
                "'" + each.player + "' against '" + each.answer + "' at byte " + std::to_string(before.size());
            expect_levels_agree(player, answer, name);
            expect_levels_agree(answer, player, name + ", sides swapped");
        }
    }
}

// The same value written otherwise: with a sign, without one, with a leading zero, -0 for 0.
std::vector<std::string> written_otherwise(const std::string& number)
{
    if (number[0] == '-') {
        return {"-0" + number.substr(1)};
    }
    if (number[0] == '+') {
        return {number.substr(1), "+0" + number.substr(1)};
    }
    return {"+" + number, "0" + number, number == "0" ? "-0" : "+0" + number};
}

// Equal values written otherwise on one side among numbers laid out otherwise, which the pass
// over kept bytes must leave to the number reads.
TEST(NumberComparisonLevels, EqualValuesWrittenOtherwiseAmongSpacedNumbers)
{
    std::mt19937_64 random(12);
    std::vector<std::string> numbers = random_numbers(random, 150);
    numbers[35] = "0";
    const std::string one_a_line = written(numbers, 1, random);
    for (std::size_t index = 0; index < numbers.size(); index += 5) {
        for (const std::string& otherwise : written_otherwise(numbers[index])) {
            std::vector<std::string> changed = numbers;
            changed[index] = otherwise;
            const std::string spaced = written(changed, 10, random);
            const std::string name = "number " + std::to_string(index) + " written " + otherwise;
            expect_levels_agree(one_a_line, spaced, name);
            expect_levels_agree(spaced, one_a_line, name + ", by the player");
        }
    }
}

} // namespace
