#include "tokens/token_comparison.hpp"

// Each comparison is a long compile of every kernel level, so the build compiles this file once
// for each, side by side, with TOKEN_COMPARISON_BYTES and TOKEN_COMPARISON_STEPS naming it
// (tokens/CMakeLists.txt); compiled on its own, as in a program's single source, it holds all four.
#if defined(TOKEN_COMPARISON_BYTES) && defined(TOKEN_COMPARISON_STEPS)
template comparison_outcome
token_detail::compare_tokens_by<token_bytes::TOKEN_COMPARISON_BYTES, step_count::TOKEN_COMPARISON_STEPS>(
    input_stream&, input_stream&, const token_rule_settings&, token_judgement&);
#else
template comparison_outcome
token_detail::compare_tokens_by<token_bytes::exact, step_count::kept>(input_stream&, input_stream&,
                                                                      const token_rule_settings&, token_judgement&);
template comparison_outcome
token_detail::compare_tokens_by<token_bytes::exact, step_count::skipped>(input_stream&, input_stream&,
                                                                         const token_rule_settings&, token_judgement&);
template comparison_outcome token_detail::compare_tokens_by<token_bytes::case_folded, step_count::kept>(
    input_stream&, input_stream&, const token_rule_settings&, token_judgement&);
template comparison_outcome token_detail::compare_tokens_by<token_bytes::case_folded, step_count::skipped>(
    input_stream&, input_stream&, const token_rule_settings&, token_judgement&);
#endif
