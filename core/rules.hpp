#pragma once

#include <array>
#include <string>
#include <string_view>

enum class rule_family { text, number, token };

// How far a rule reads: the first line of each side (so every place it decides lies there), or
// the whole files.
enum class rule_scope { first_line, whole_file };

enum class rule_id {
#define CHECKER_RULE(name, family, scope, comparison) name,
#include "core/rules.def"
#undef CHECKER_RULE
};

struct rule_info {
    rule_id id;
    std::string_view name; // the rule's name; its program is chk_<name>
    rule_family family;
    rule_scope scope;
};

inline constexpr std::array all_rules{
#define CHECKER_RULE(name, family, scope, comparison)                                                                  \
    rule_info{rule_id::name, #name, rule_family::family, rule_scope::scope},
#include "core/rules.def"
#undef CHECKER_RULE
};

constexpr const rule_info& info_of(rule_id rule)
{
    return all_rules[static_cast<std::size_t>(rule)];
}

// The name of a rule's program under a front-end: chk_<rule><suffix>.
inline std::string program_name(const rule_info& rule, std::string_view suffix = "")
{
    return "chk_" + std::string(rule.name) + std::string(suffix);
}
