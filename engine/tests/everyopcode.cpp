#include "engine/tests/everyopcode.h"

#include <stdexcept>

#include "model/nportdev.h"
#include "values/functable.h"

namespace qel {

namespace {
const char* const objectNames[] = {"Formula", "For Count", "Main", "Junction"};
}

SampleRefs::SampleRefs() {
    for (const char* name : objectNames) refs_.add(NPortDevice::new_()->name(name));
    refs_.add(funcRowNamed("sin"));
}

SampleRefs::~SampleRefs() {
    for (std::int32_t i = 0; i < refs_.size(); ++i)
        if (Object* obj = refs_.object(i)) obj->free();
}

AsmSymbols SampleRefs::symbols() const {
    AsmSymbols s;
    s.ref = [](const std::string& name) -> PCodeWord {
        for (PCodeWord i = 0; i < 4; ++i)
            if (name == objectNames[i]) return i;
        if (name == "sin") return 4;
        throw std::runtime_error("no reference named " + name);
    };
    s.controlSelector = 7;
    return s;
}

const std::vector<PCodeWord>& everyOpcodeWords() {
    static const std::vector<PCodeWord> words{
        1000, 2, 1001, 3, 1, 1002, 3, 2, 1006, 5, 2, 1, 2, 1007, 1008, 1012, 1, 0, 1, 2, 3, 1013, 1, 4, 1014,
        1, 0, 1, 2, 5, -9, 1016, 1, 0, 2, 1020, 0, 1021, 0, 1022, 0, 1023, 0, 6, 1024, 0, 1025, 0, 7, 1026, 0,
        1027, 2, 1028, 1029, 0, 1031, 2, 1032, 1033, 2, 1034, 1036, 1037, 0, 1038, 0, 2, 1, 2, 1039, 0, 1040,
        0, 1041, 0, 1042, 0, 1043, 0, 1044, 0, 1045, 1046, 0, 1, 3, 1050, 1051, 3, 7, 1052, 1053, 1054, 7,
        1055, 7, 1060, 1, 1061, 2, 1062, 3, 1, 1063, 4, 2, 1, 3, 1070, 1, 2, 1071, 2, 3, 1072, 3, 4, 1073, 2,
        1, 2, -1, 1074, 2, 3, -1, 1075, 0, 1, 1076, 0, 2, 1077, 1, 3, 1078, 2, 4, 1079, 0, 5, 4, 21, 0, 1080,
        1, 0, 1074003968, 1081, 0, 2, 1, 1082, 0, 3, 1, 1083, 1, 3, 1, 2, 1084, 5, 4, 1, 2, 1085, 5, 1086, 6,
        1087, 6, -42, 1088, 6, 5, 1089, 5, 6, 1090, 7, 8, 1, 2, 0, 1091, 7, 8, 1, 0, 1092, 49, 7, 1, 2, 0,
        1093, 3, 6, 1094, 3, 5, 1095, 5, 1, 1096, 6, 4, 1097, 9, 8, 2, 1, 2, 5, 1098, 9, 7, 1, 1, 6, 1099, 1,
        2, 1100, 3, 2, 4, 1101, 7, 1102, 8, 1103, 7, 6, 1104, 8, 6, 1105, 7, 5, 1106, 8, 5, 1107, 15, 7, 7, 7,
        1108, 19, 8, 8, 8, 1109, 31, 5, 7, 0, 1110, 33, 5, 8, 0, 1111, 35, 5, 1, 0, 1112, 3010, 4, 9, 1, 5,
        1113, 7, 1, 2, 1114, 8, 1, 2, 1115, 9, 1116, 9, 2, 104, 105, 1117, 3, 98, 97, 100, 1118, 1, 2, 1119, 3,
        1, 103, 1120, 21, 4, 6, 1121, 9, 8, 4, 3082, 1, 3084, 3083, 1, 3084, 3083, 1, 3082, 2, 1122, 9, 2, 1,
        2, 1123, 9, 8, 1, 97, 1124, 9, 1, 1, 103, 1125, 9, 1, 3006, 8, 1, 3082, 2, 1126, 9, 1, 1, 114, 1121, 1,
        3082, 2, 1123, 1, 102, 1021, 1, 109, 1, 3, 1037, 0, 0, 1127, 3, 1, 120, 1128, 5, 3, 1129, 3, 5, 1130,
        4, 2, 1, 118, 1131, 4, 2, 1, 118, 1132, 4, 2, 1, 118, 1133, 0, 4, 1, 103, 1210, 0, 1211, 0, 1212, 0, 1,
        1, 1213, 1, 1214, 2, 1215, 3, 1216, 4, 1217, 63, 5, 1, 0, 1218, 64, 6, 2, 0, 1219, 73, 3, 3, 0, 1220,
        74, 4, 4, 0, 1221, 1, 1, 1, 5, 1222, 1, 2, 2, 6, 1223, 6, 5, 1224, 9, 1225, 3, 1, 103, 1226, 4, 3,
        1227, 4, 3, 1228, 9, 4, 1, 103, 1230, 9, 8, 1, 2, 2, 3, 1232, 2, 1, 1233, 9, 1234, 3, 1, 76, 1009
    };
    return words;
}

const char* everyOpcodeListing() {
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
