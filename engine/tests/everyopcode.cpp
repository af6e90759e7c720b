/*
 * Supplies matched test data for p-code: a block of words, the text it must list as, and the table
 * of references both rely on. An operand that refers to something holds only an index, and
 * SampleRefs fills its table in the order those indices assume. symbols() goes the opposite way,
 * from a printed name to its index. Words, listing, names and lookup are each written by hand, so
 * a change to one has to be carried into the others.
 */
#include "engine/tests/everyopcode.h"

#include <stdexcept>

#include "model/nportdev.h"
#include "values/functable.h"

namespace qel {

namespace {
// The position of a name is the reference index the words use for it: exec_jct has 3 as its first
// operand and lists as <Junction>. Inserting a name renumbers the ones after it, and even one
// added at the end moves the function row off index 4.
const char* const objectNames[] = {"Formula", "For Count", "Main", "Junction"};
}

// Fills the table by position, objects first and the function row last. The steps can't be
// swapped: with the row added first, sin would take 0 and "Formula" would move to 1.
SampleRefs::SampleRefs() {
    for (const char* name : objectNames) refs_.add(NPortDevice::new_()->name(name));
    // The listing takes more than a name from this row: eval_expr_node refers to it with its
    // operand 4, and the 26 and 'sin' on the listed line are not among that instruction's words.
    refs_.add(funcRowNamed("sin"));
}

// Frees what the constructor made with new_(). The class deletes copying because two instances
// with the same table would each free the same objects.
SampleRefs::~SampleRefs() {
    // Walks the whole table, not a fixed four, so objects a caller adds through the non-const
    // refs() are freed here too. The null check passes over a slot that yields no object.
    for (std::int32_t i = 0; i < refs_.size(); ++i)
        if (Object* obj = refs_.object(i)) obj->free();
}

// Builds the lookup for turning the listing back into words. The lambda captures nothing and reads
// only the constant names, so the result outlives this SampleRefs, but entries added through
// refs() are unknown to it.
AsmSymbols SampleRefs::symbols() const {
    AsmSymbols s;
    s.ref = [](const std::string& name) -> PCodeWord {
        // Matches the text exactly: "For Count" misses at 0, matches at 1 and gives 1, the first
        // operand of for_range_init. The bound is a literal, so a longer name array needs it
        // raised.
        for (PCodeWord i = 0; i < 4; ++i)
            if (name == objectNames[i]) return i;
        // The function row isn't in the name array, so its index, the number of objects added
        // before it, is written out.
        if (name == "sin") return 4;
        // An unknown name has to be an error, because any index returned here would make the block
        // quietly refer to the wrong entry.
        throw std::runtime_error("no reference named " + name);
    };
    // The listing drops this operand: exec_control_pin at 046 shows only <Formula>, though it
    // takes three words and the next instruction starts at 049. The text alone can't restore the
    // 7, so this must equal the one in the words.
    s.controlSelector = 7;
    return s;
}

// Each instruction is an opcode word followed by its operands. Branch operands count from the
// branch's own opcode word: for_test starts at 24 and holds -9, so it goes to 15, where
// for_range_init starts. The forward branches each reach the instruction right after them, so
// their operand equals their own length, as with branch_if_some_false, whose 5 at offset 8 gives
// 13. Changing the length of such an instruction, or of one between 15 and 24, means correcting
// the branch operand too.
const std::vector<PCodeWord>& everyOpcodeWords() {
    using enum PCodeOp;
    // Operand lists of varying length are delimited in different ways. and_bools puts a count of 2
    // before the bools 1 and 3, while build_parm_list runs to -1 and func_int_scalar to 0. Text is
    // a length and then one character code per word, so 2, 104, 105 is "hi". A real literal takes
    // two words, low half first: 0 and 1074003968, or 0x40040000, are the bits of the double 2.5.
    // The 4 in eval_array_slice counts dimensions, not words: 3083, 1, 3082, 2 is a single one,
    // listed as 1 - 2.
    static const std::vector<PCodeWord> words{
        opWord(branch), 2,
        opWord(branch_if_true), 3, 1,
        opWord(branch_if_false), 3, 2,
        opWord(branch_if_some_false), 5, 2, 1, 2,
        opWord(nop),
        opWord(halt),
        opWord(for_range_init), 1, 0, 1, 2, 3,
        opWord(until_break_init), 1, 4,
        opWord(for_test), 1, 0, 1, 2, 5, -9,
        opWord(for_range_step), 1, 0, 2,
        opWord(exec_device), 0,
        opWord(start_async_device), 0,
        opWord(stop_async_device), 0,
        opWord(propagate_error_pin), 0, 6,
        opWord(exec_execute_pin), 0,
        opWord(exec_control_pin), 0, 7,
        opWord(exec_data_pins), 0,
        opWord(set_error_handler), 2,
        opWord(clear_error_handler),
        opWord(set_current_device), 0,
        opWord(gosub), 2,
        opWord(call_return),
        opWord(context_activation), 2,
        opWord(free_large_qdcs),
        opWord(gosub_return),
        opWord(call_device), 0,
        opWord(propagate_and_set_guards), 0, 2, 1, 2,
        opWord(debug_at_device), 0,
        opWord(debug_begin_device), 0,
        opWord(debug_end_device), 0,
        opWord(propagate_all), 0,
        opWord(propagate_seqout), 0,
        opWord(clear_executed), 0,
        opWord(clear_all_executed),
        opWord(propagate_some), 0, 1, 3,
        opWord(boost_thread_priority),
        opWord(create_thread), 3, 7,
        opWord(exit_thread),
        opWord(wait_for_child_threads),
        opWord(terminate_thread), 7,
        opWord(wait_for_thread), 7,
        opWord(set_bool), 1,
        opWord(clear_bool), 2,
        opWord(copy_bool), 3, 1,
        opWord(and_bools), 4, 2, 1, 3,
        opWord(new_qdc_ref), 1, 2,
        opWord(make_private_qdc), 2, 3,
        opWord(xfer_qdc_ref), 3, 4,
        opWord(build_parm_list), 2, 1, 2, -1,
        opWord(unbuild_parm_list), 2, 3, -1,
        opWord(setup_input_container), 0, 1,
        opWord(cleanup_output_container), 0, 2,
        opWord(xfer_input_parm_to_qdc), 1, 3,
        opWord(xfer_qdc_to_output_parm), 2, 4,
        opWord(constrain_qdc), 0, 5, 4, 21, 0,
        opWord(xfer_real_lit_to_qdc), 1, 0, 1074003968,
        opWord(xfer_pin_to_qdc), 0, 2, 1,
        opWord(xfer_qdc_to_pin), 0, 3, 1,
        opWord(math3_real_scalar), 1, 3, 1, 2,
        opWord(math3_int_scalar), 5, 4, 1, 2,
        opWord(create_real_scalar), 5,
        opWord(create_int_scalar), 6,
        opWord(xfer_int_lit_to_qdc), 6, -42,
        opWord(real_to_int), 6, 5,
        opWord(int_to_real), 5, 6,
        opWord(int_array_access), 7, 8, 1, 2, 0,
        opWord(real_array_access), 7, 8, 1, 0,
        opWord(func_int_scalar), 49, 7, 1, 2, 0,
        opWord(branch_if_int_scalar_false), 3, 6,
        opWord(branch_if_real_scalar_false), 3, 5,
        opWord(assign_real), 5, 1,
        opWord(assign_int), 6, 4,
        opWord(assign_real_array), 9, 8, 2, 1, 2, 5,
        opWord(assign_int_array), 9, 7, 1, 1, 6,
        opWord(copy_reg), 1, 2,
        opWord(exec_jct), 3, 2, 4,
        opWord(create_complex_scalar), 7,
        opWord(create_pcomplex_scalar), 8,
        opWord(int_to_complex), 7, 6,
        opWord(int_to_pcomplex), 8, 6,
        opWord(real_to_complex), 7, 5,
        opWord(real_to_pcomplex), 8, 5,
        opWord(math3_complex_scalar), 15, 7, 7, 7,
        opWord(math3_pcomplex_scalar), 19, 8, 8, 8,
        opWord(func_complex_scalar), 31, 5, 7, 0,
        opWord(func_pcomplex_scalar), 33, 5, 8, 0,
        opWord(func_real_scalar), 35, 5, 1, 0,
        opWord(eval_expr_node), 3010, 4, 9, 1, 5,
        opWord(xfer_reals_to_Cpx), 7, 1, 2,
        opWord(xfer_reals_to_Pcx), 8, 1, 2,
        opWord(create_cstring_scalar), 9,
        opWord(xfer_string_lit_to_qdc), 9, 2, 104, 105,
        opWord(formula_yacc_error), 3, 98, 97, 100,
        opWord(convert_nil_to_Real_0), 1, 2,
        opWord(get_global_by_name), 3, 1, 103,
        opWord(eval_cast), 21, 4, 6,
        opWord(eval_array_slice), 9, 8, 4, 3082, 1, 3084, 3083, 1, 3084, 3083, 1, 3082, 2,
        opWord(eval_build_array), 9, 2, 1, 2,
        opWord(eval_record_slice), 9, 8, 1, 97,
        opWord(eval_assign_global), 9, 1, 1, 103,
        opWord(eval_assign_array_slice), 9, 1, 3006, 8, 1, 3082, 2,
        opWord(eval_assign_record_slice), 9, 1, 1, 114, 1121, 1, 3082, 2, 1123, 1, 102, 1021, 1, 109, 1, 3, 1037, 0, 0,
        opWord(eval_error), 3, 1, 120,
        opWord(eval_triadic), 5, 3,
        opWord(branch_if_container_false), 3, 5,
        opWord(xfer_declVar), 4, 2, 1, 118,
        opWord(xfer_qdc_to_declVar), 4, 2, 1, 118,
        opWord(xfer_qdc_to_declVar_NO_SET_DEFPROP), 4, 2, 1, 118,
        opWord(eval_assign_global_NO_SET_DEFPROP), 0, 4, 1, 103,
        opWord(poll_async_device), 0,
        opWord(pcode_async_device), 0,
        opWord(stop_async_propagate_set_guards), 0, 1, 1,
        opWord(create_real_1darray), 1,
        opWord(create_int_1darray), 2,
        opWord(create_waveform), 3,
        opWord(create_spectrum), 4,
        opWord(func_real_array), 63, 5, 1, 0,
        opWord(func_int_array), 64, 6, 2, 0,
        opWord(func_waveform), 73, 3, 3, 0,
        opWord(func_spectrum), 74, 4, 4, 0,
        opWord(math3_real_array1d), 1, 1, 1, 5,
        opWord(math3_int_array1d), 1, 2, 2, 6,
        opWord(real_to_int_truncate), 6, 5,
        opWord(clear_qdc), 9,
        opWord(get_global_by_name_NO_COPY), 3, 1, 103,
        opWord(assign_qdc), 4, 3,
        opWord(set_assign_qdc), 4, 3,
        opWord(set_eval_assign_global), 9, 4, 1, 103,
        opWord(eval_assign_function), 9, 8, 1, 2, 2, 3,
        opWord(comObjGetProp), 2, 1,
        opWord(create_libCont_scalar), 9,
        opWord(get_Library_by_name), 3, 1, 76,
        opWord(end_of_code)
    };
    // Built on the first call and shared by later ones, so a test that wants to alter the words
    // has to copy them.
    return words;
}

// Returns a string literal, so the caller frees nothing. The number at the left is the offset of
// the opcode word: until_break_init at 021 takes three words, so for_test follows at 024.
// Lengthening an instruction by one word shifts every later offset and dest by one.
const char* everyOpcodeListing() {
    // Spacing is part of the expected text: the empty lines before 008 and 070, the space after a
    // parameter list as at 118, the two spaces before (dest:371). A dest is computed and not
    // stored: branch_if_true at 2 holds 3 and shows 5. The last line is at 476 and end_of_code is
    // one word, so the block has 477 words.
    return
        "    000: branch br:2 (dest:2)\n"
        "    002: branch_if_true br:3 bool:1 (dest:5)\n"
        "    005: branch_if_false br:3 bool:2 (dest:8)\n"
        "\n"
        "    008: branch_if_some_false br:5 n:2 bool:1 bool:2 (dest:13)\n"
        "    013: nop\n"
        "    014: halt\n"
        "    015: for_range_init <For Count> index_real:0 thru_real:1 step_real:2 bool:3\n"
        "    021: until_break_init <For Count> bool:4\n"
        "    024: for_test <For Count> index_real:0 thru_real:1 step_real:2 qdc:5 br:-9 (dest:15)\n"
        "    031: for_range_step <For Count> index_real:0 step_real:2\n"
        "    035: exec_device <Formula>\n"
        "    037: start_async_device <Formula>\n"
        "    039: stop_async_device <Formula>\n"
        "    041: propagate_error_pin <Formula> qdc:6\n"
        "    044: exec_execute_pin <Formula>\n"
        "    046: exec_control_pin <Formula>\n"
        "    049: exec_data_pins <Formula>\n"
        "    051: set_error_handler br:2 (dest:53)\n"
        "    053: clear_error_handler\n"
        "    054: set_current_device <Formula>\n"
        "    056: gosub br:2 (dest:58)\n"
        "    058: call_return\n"
        "    059: context_activation <Main>\n"
        "    061: free_large_qdcs\n"
        "    062: gosub_return\n"
        "    063: call_device <Formula>\n"
        "    065: propagate_and_set_guards <Formula> n:2 bool:1 bool:2\n"
        "\n"
        "    070: debug_at_device <Formula>\n"
        "    072: debug_begin_device <Formula>\n"
        "    074: debug_end_device <Formula>\n"
        "    076: propagate_all <Formula>\n"
        "    078: propagate_seqout <Formula>\n"
        "    080: clear_executed <Formula>\n"
        "    082: clear_all_executed\n"
        "    083: propagate_some <Formula> n:1 bool:3\n"
        "    087: boost_thread_priority\n"
        "    088: create_thread br:3 id:7 (dest:91)\n"
        "    091: exit_thread\n"
        "    092: wait_for_child_threads\n"
        "    093: terminate_thread id:7\n"
        "    095: wait_for_thread id:7\n"
        "    097: set_bool bool:1\n"
        "    099: clear_bool bool:2\n"
        "    101: copy_bool bool:3 bool:1\n"
        "    104: and_bools bool:4 n:2 bool:1 bool:3\n"
        "    109: new_qdc_ref qdc:1 qdc:2\n"
        "    112: make_private_qdc qdc:2 qdc:3\n"
        "    115: xfer_qdc_ref qdc:3 qdc:4\n"
        "    118: build_parm_list <Main> qdc:1 qdc:2 qdc:-1 \n"
        "    123: unbuild_parm_list <Main> qdc:3 qdc:-1 \n"
        "    127: setup_input_container <Formula> qdc:1\n"
        "    130: cleanup_output_container <Formula> qdc:2\n"
        "    133: xfer_input_parm_to_qdc parm:1 qdc:3\n"
        "    136: xfer_qdc_to_output_parm parm:2 qdc:4\n"
        "    139: constrain_qdc <Formula> qdc:5 qdc:4 type:21 shape:0\n"
        "    145: xfer_real_lit_to_qdc qdc:1 #2.5\n"
        "    149: xfer_pin_to_qdc <Formula> qdc:2 pin:1\n"
        "    153: xfer_qdc_to_pin <Formula> qdc:3 pin:1\n"
        "    157: math3_real_scalar op#1 qdc:3 qdc:1 qdc:2\n"
        "    162: math3_int_scalar op#5 qdc:4 qdc:1 qdc:2\n"
        "    167: create_real_scalar qdc:5\n"
        "    169: create_int_scalar qdc:6\n"
        "    171: xfer_int_lit_to_qdc qdc:6 #-42\n"
        "    174: real_to_int qdc:6 qdc:5\n"
        "    177: int_to_real qdc:5 qdc:6\n"
        "    180: int_array_access qdc:7 qdc:8 qdc:1 qdc:2 qdc:0 \n"
        "    186: real_array_access result:7 array:8 qdc:1 qdc:0 \n"
        "    191: func_int_scalar op#49 qdc:7 qdc:1 qdc:2 qdc:0 \n"
        "    197: branch_if_int_scalar_false br:3 qdc:6 (dest:200)\n"
        "    200: branch_if_real_scalar_false br:3 qdc:5 (dest:203)\n"
        "    203: assign real l <- r qdc:5 qdc:1\n"
        "    206: assign int l <- r qdc:6 qdc:4\n"
        "    209: assign real array: result:9 lhs array: 8 #dims 2 at qdc:1 qdc:2 qdc:5\n"
        "    216: assign int array: result qdc 9 lhsArray 7 #dims 1 at qdc:1 qdc:6\n"
        "    222: copy from reg 1 to reg 2\n"
        "    225: exec_jct <Junction> pin:2 bool:4\n"
        "    229: create_complex_scalar qdc:7\n"
        "    231: create_pcomplex_scalar qdc:8\n"
        "    233: int_to_complex qdc:7 qdc:6\n"
        "    236: int_to_pcomplex qdc:8 qdc:6\n"
        "    239: real_to_complex qdc:7 qdc:5\n"
        "    242: real_to_pcomplex qdc:8 qdc:5\n"
        "    245: math3_complex_scalar op#15 qdc:7 qdc:7 qdc:7\n"
        "    250: math3_pcomplex_scalar op#19 qdc:8 qdc:8 qdc:8\n"
        "    255: func_complex_scalar op#31 qdc:5 qdc:7 qdc:0 \n"
        "    260: func_pcomplex_scalar op#33 qdc:5 qdc:8 qdc:0 \n"
        "    265: func_real_scalar op#35 qdc:5 qdc:1 qdc:0 \n"
        "    270: eval_expr_node: op#3010 Function op 26 'sin' resQdc:9 numParms:1 qdc:5 \n"
        "    276: xfer_reals_to_Cpx res:7 real:1 imag:2 \n"
        "    280: xfer_reals_to_Pcx res:8 real:1 imag:2 \n"
        "    284: create_cstring_scalar qdc:9\n"
        "    286: xfer_string_lit_to_qdc qdc:9 len:2 hi\n"
        "    291: formula yacc error: len:3 bad\n"
        "    296: convert_nil_to_Real_0 qdcOld:1 qdcNew:2\n"
        "    299: get_global_by_name: qdc:3 len:1 g\n"
        "    303: eval_cast <21> res:4 oper:6\n"
        "    307: eval_array_slice res:9 array:8 numDims:4 val 1, *, 1 - *, 1 - 2\n"
        "    321: eval_build_array res:9 numVals:2 qdc:1 qdc:2 \n"
        "    326: eval_record_slice qdc:9 orig rec:8 len:1 a\n"
        "    331: eval_assign_global qdc:9 rhs:1 len:1 g\n"
        "    336: eval_assign_array_slice: res:9 rhs:1 lhs qdc:8 numDims:1 val 2\n"
        "    344: eval_assign_record_slice: res:9 rhs:1 len:1 r step:1121 numDims:1 val 2 step:1123 len:1 f step:1021 len:1 m numParms:1 qdc:3 step:1037 numParms:0 step:0\n"
        "    364: eval_error 3 len:1 x\n"
        "    368: eval triadic expr:5 br:3  (dest:371)\n"
        "    371: branch_if_container_false br:3 qdc:5 (dest:374)\n"
        "    374: xfer_declVar to qdc 4 <Main> len:1 v\n"
        "    379: xfer_qdc to declVar  qdc:4 <Main> len:1 v\n"
        "    384: xfer_qdc to declVar_NO_SET_DEFPROP  qdc:4 <Main> len:1 v\n"
        "    389: eval_assign_global_NO_SET_DEFPROP qdc:0 rhs:4 len:1 g\n"
        "    394: poll_async_device <Formula>\n"
        "    396: pcode_async_device <Formula>\n"
        "    398: stop_async_propagate_set_guards <Formula> n:1 bool:1\n"
        "    402: create_real_1darray qdc:1\n"
        "    404: create_int_1darray qdc:2\n"
        "    406: create_waveform qdc:3\n"
        "    408: create_spectrum qdc:4\n"
        "    410: func_real_array op#63 qdc:5 qdc:1 qdc:0 \n"
        "    415: func_int_array op#64 qdc:6 qdc:2 qdc:0 \n"
        "    420: func_waveform op#73 qdc:3 qdc:3 qdc:0 \n"
        "    425: func_spectrum op#74 qdc:4 qdc:4 qdc:0 \n"
        "    430: math3_real_array1d op#1 qdc:1 qdc:1 qdc:5\n"
        "    435: math3_int_array1d op#1 qdc:2 qdc:2 qdc:6\n"
        "    440: real_to_int_truncate qdc:6 qdc:5\n"
        "    443: clear_qdc qdc:9\n"
        "    445: get_global_by_name_NO_COPY: qdc:3 len:1 g\n"
        "    449: assign qdc l <- r qdc:4 qdc:3\n"
        "    452: SET assign qdc l <- r qdc:4 qdc:3\n"
        "    455: SET eval_assign_global qdc:9 rhs:4 len:1 g\n"
        "    460: eval_assign_function: lhs 9 res:8 rhs:1 numParms:2 qdc:2 qdc:3 \n"
        "    467: comObjGetProp or addRef qdcNew:2 qdcOld:1\n"
        "    470: create_libCont_scalar qdc:9\n"
        "    472: get_Library_by_name: qdc:3 len:1 L\n"
        "    476: end_of_code\n";
}

}  // namespace qel
