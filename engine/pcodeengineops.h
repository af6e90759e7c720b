/*
 * Keeps the handled opcodes as a macro list that applies a macro X, given by the user, to one name
 * after another. A user defines a one-argument macro, passes it to the list and gets one piece of
 * code per opcode, such as a comparison or a table entry. engineHandles does this to build a test
 * that can be evaluated at compile time. Adding an opcode here therefore changes that test along
 * with the other expansions.
 */
#pragma once

// The opcodes the p-code engine has handlers for. Both builds of the interpreter and
// the decoder read this one list, so an opcode cannot have a handler in one and not
// in the other.

#include "engine/pcodeop.h"

// Names must be enumerators of PCodeOp: engineHandles puts PCodeOp:: before them, so a misspelt
// one fails to compile. Lines before the last need their closing backslash, and a // comment
// inside would swallow the rest of the list, because lines are joined before comments are removed.
#define QEL_PCODE_ENGINE_OPS(X)                                                                           \
    X(branch) X(branch_if_true) X(branch_if_false) X(branch_if_some_false) X(nop) X(halt)                  \
    X(for_range_init) X(until_break_init) X(for_test) X(for_range_step)                                    \
    X(exec_device) X(start_async_device) X(stop_async_device) X(propagate_error_pin) X(exec_execute_pin)   \
    X(exec_control_pin) X(exec_data_pins) X(set_error_handler) X(clear_error_handler)                      \
    X(set_current_device) X(gosub) X(call_return) X(context_activation) X(free_large_qdcs)                 \
    X(gosub_return) X(call_device) X(propagate_and_set_guards) X(debug_at_device) X(debug_begin_device)   \
    X(debug_end_device) X(propagate_all) X(propagate_seqout) X(clear_executed) X(clear_all_executed)       \
    X(propagate_some) X(boost_thread_priority) X(create_thread) X(exit_thread) X(wait_for_child_threads)   \
    X(terminate_thread) X(wait_for_thread) X(set_bool) X(clear_bool) X(copy_bool) X(and_bools)            \
    X(new_qdc_ref) X(make_private_qdc) X(xfer_qdc_ref) X(build_parm_list) X(unbuild_parm_list)            \
    X(xfer_input_parm_to_qdc) X(xfer_qdc_to_output_parm) X(copy_reg) X(exec_jct) X(convert_nil_to_Real_0) \
    X(poll_async_device) X(pcode_async_device) X(stop_async_propagate_set_guards) X(clear_qdc)            \
    X(xfer_pin_to_qdc) X(xfer_qdc_to_pin) X(setup_input_container) X(cleanup_output_container)              \
    X(constrain_qdc) X(assign_qdc) X(set_assign_qdc) X(branch_if_int_scalar_false) X(branch_if_real_scalar_false)             \
    X(create_real_scalar) X(create_int_scalar) X(create_complex_scalar) X(create_pcomplex_scalar)            \
    X(create_cstring_scalar) X(create_real_1darray) X(create_int_1darray) X(create_waveform)                 \
    X(create_spectrum) X(create_libCont_scalar) X(xfer_real_lit_to_qdc) X(xfer_int_lit_to_qdc)               \
    X(xfer_string_lit_to_qdc) X(assign_real) X(assign_int) X(real_to_int) X(real_to_int_truncate)            \
    X(int_to_real) X(int_to_complex) X(real_to_complex) X(int_to_pcomplex) X(real_to_pcomplex)               \
    X(xfer_reals_to_Cpx) X(xfer_reals_to_Pcx) X(math3_real_scalar) X(math3_int_scalar)                       \
    X(math3_complex_scalar) X(math3_pcomplex_scalar) X(math3_real_array1d) X(func_real_scalar)               \
    X(func_int_scalar) X(func_complex_scalar) X(func_pcomplex_scalar) X(func_real_array) X(func_int_array)   \
    X(func_waveform) X(func_spectrum) X(int_array_access) X(real_array_access) X(assign_real_array)          \
    X(assign_int_array) X(eval_expr_node) X(eval_cast) X(eval_array_slice) X(eval_build_array)               \
    X(eval_record_slice) X(eval_assign_array_slice) X(eval_assign_record_slice) X(eval_assign_function)      \
    X(eval_error) X(formula_yacc_error) X(comObjGetProp) X(get_global_by_name)                               \
    X(get_global_by_name_NO_COPY) X(eval_assign_global) X(set_eval_assign_global)                            \
    X(eval_assign_global_NO_SET_DEFPROP) X(xfer_declVar) X(xfer_qdc_to_declVar)                              \
    X(xfer_qdc_to_declVar_NO_SET_DEFPROP) X(get_Library_by_name) X(branch_if_container_false) X(eval_triadic)

namespace qel {

// True for a listed opcode, false for one that exists in PCodeOp but is not in the list. Being
// constexpr, it can also serve in a static_assert.
constexpr bool engineHandles(PCodeOp op) {
// The expansion ends in || so that the pieces chain: branch and nop alone would give op ==
// PCodeOp::branch || op == PCodeOp::nop || false. The macro is undefined after use so that it does
// not reach the files that include this header.
#define QEL_PCODE_ENGINE_IS(name) op == PCodeOp::name ||
    // The closing false gives the last || its right-hand side and leaves the result unchanged.
    return QEL_PCODE_ENGINE_OPS(QEL_PCODE_ENGINE_IS) false;
#undef QEL_PCODE_ENGINE_IS
}

}  // namespace qel
