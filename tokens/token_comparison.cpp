#include "tokens/token_comparison.hpp"

template comparison_outcome compare_tokens<step_count::kept>(input_stream&, input_stream&, const token_rule_settings&,
                                                             token_judgement&);
template comparison_outcome compare_tokens<step_count::skipped>(input_stream&, input_stream&,
                                                                const token_rule_settings&, token_judgement&);
