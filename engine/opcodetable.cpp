#include "engine/opcodetable.h"

#include <algorithm>

#include "values/exprop.h"

namespace qel {

namespace {

using L = Layout;
using K = FieldKind;

constexpr OperandSpec one(K kind, const char* prefix, const char* suffix = "") {
    return {L::One, kind, prefix, suffix};
}

// The operands most instructions share, with the labels the listing prints.
constexpr OperandSpec br = one(K::Branch, " br:");
constexpr OperandSpec dev = one(K::Object, " <", ">");
constexpr OperandSpec qdc = one(K::QdcReg, " qdc:");
constexpr OperandSpec qdcSp = one(K::QdcReg, " qdc:", " ");
constexpr OperandSpec boolean = one(K::ByteReg, " bool:");
constexpr OperandSpec mathOp = one(K::Int, " op#");
constexpr OperandSpec bools = {L::CountedList, K::ByteReg, " n:", "", " bool:", ""};
constexpr OperandSpec qdcsToZero = {L::ListToZero, K::QdcReg, "", "", "qdc:", " "};
constexpr OperandSpec qdcsToMinus1 = {L::ListToMinus1, K::QdcReg, "", "", "qdc:", " "};
constexpr OperandSpec text = {L::Text, K::TextLen, " len:", " "};
constexpr OperandSpec leftText = {L::Text, K::TextLen, "len:", " "};
constexpr OperandSpec slices = {L::Slices, K::QdcReg, " numDims:", " "};

struct Row {
    PCodeOp op;
    const char* name;
    const char* head;
    std::initializer_list<OperandSpec> operands;
    bool counted = true;
    bool blankBefore = false;
    bool executable = true;
};

constexpr OpInfo make(const Row& r) {
    OpInfo info{r.op, r.name, r.head ? r.head : r.name, r.counted, r.blankBefore, r.executable, {}, 0};
    for (const OperandSpec& s : r.operands) info.operands[info.numOperands++] = s;
    return info;
}

// Instructions that only mark stepping points or animate lines take no time slice.
constexpr bool notCounted = false;

#define OP(id) PCodeOp::id, #id

const OpInfo table[] = {
    make({OP(branch), nullptr, {br}}),
    make({OP(branch_if_true), nullptr, {br, boolean}}),
    make({OP(branch_if_false), nullptr, {br, boolean}}),
    make({OP(branch_if_some_false), nullptr, {br, bools}, true, true}),
    make({OP(nop), nullptr, {}}),
    make({OP(halt), nullptr, {}}),
    make({OP(end_of_code), nullptr, {}, true, false, false}),
    make({OP(for_range_init), nullptr,
          {dev, one(K::RealReg, " index_real:"), one(K::RealReg, " thru_real:"), one(K::RealReg, " step_real:"),
           boolean}}),
    make({OP(until_break_init), nullptr, {dev, boolean}}),
    make({OP(for_test), nullptr,
          {dev, one(K::RealReg, " index_real:"), one(K::RealReg, " thru_real:"), one(K::RealReg, " step_real:"), qdc,
           br}}),
    make({OP(for_range_step), nullptr, {dev, one(K::RealReg, " index_real:"), one(K::RealReg, " step_real:")}}),
    make({OP(exec_device), nullptr, {dev}}),
    make({OP(start_async_device), nullptr, {dev}}),
    make({OP(stop_async_device), nullptr, {dev}}),
    make({OP(propagate_error_pin), nullptr, {dev, qdc}}),
    make({OP(exec_execute_pin), nullptr, {dev}}),
    make({OP(exec_control_pin), nullptr, {dev, one(K::Selector, "")}}),
    make({OP(exec_data_pins), nullptr, {dev}}),
    make({OP(set_error_handler), nullptr, {br}}),
    make({OP(clear_error_handler), nullptr, {}}),
    make({OP(set_current_device), nullptr, {dev}}),
    make({OP(gosub), nullptr, {br}}),
    make({OP(call_return), nullptr, {}}),
    make({OP(context_activation), nullptr, {dev}}),
    make({OP(free_large_qdcs), nullptr, {}}),
    make({OP(gosub_return), nullptr, {}}),
    make({OP(call_device), nullptr, {dev}}),
    make({OP(propagate_and_set_guards), nullptr, {dev, bools}}),
    make({OP(debug_at_device), nullptr, {dev}, notCounted, true}),
    make({OP(debug_begin_device), nullptr, {dev}, notCounted}),
    make({OP(debug_end_device), nullptr, {dev}, notCounted}),
    make({OP(propagate_all), nullptr, {dev}, notCounted}),
    make({OP(propagate_seqout), nullptr, {dev}, notCounted}),
    make({OP(clear_executed), nullptr, {dev}, notCounted}),
    make({OP(clear_all_executed), nullptr, {}}),
    make({OP(propagate_some), nullptr, {dev, bools}, notCounted}),
    make({OP(boost_thread_priority), nullptr, {}}),
    make({OP(create_thread), nullptr, {br, one(K::Int, " id:")}}),
    make({OP(exit_thread), nullptr, {}}),
    make({OP(wait_for_child_threads), nullptr, {}}),
    make({OP(terminate_thread), nullptr, {one(K::Int, " id:")}}),
    make({OP(wait_for_thread), nullptr, {one(K::Int, " id:")}}),
    make({OP(set_bool), nullptr, {boolean}}),
    make({OP(clear_bool), nullptr, {boolean}}),
    make({OP(copy_bool), nullptr, {boolean, boolean}}),
    make({OP(and_bools), nullptr, {boolean, bools}}),
    make({OP(new_qdc_ref), nullptr, {qdc, qdc}}),
    make({OP(make_private_qdc), nullptr, {qdc, qdc}}),
    make({OP(xfer_qdc_ref), nullptr, {qdc, qdc}}),
    make({OP(build_parm_list), nullptr, {one(K::Object, " <", "> "), qdcsToMinus1}}),
    make({OP(unbuild_parm_list), nullptr, {one(K::Object, " <", "> "), qdcsToMinus1}}),
    make({OP(setup_input_container), nullptr, {dev, qdc}}),
    make({OP(cleanup_output_container), nullptr, {dev, qdc}}),
    make({OP(xfer_input_parm_to_qdc), nullptr, {one(K::Int, " parm:"), qdc}}),
    make({OP(xfer_qdc_to_output_parm), nullptr, {one(K::Int, " parm:"), qdc}}),
    make({OP(constrain_qdc), nullptr, {dev, qdc, qdc, one(K::Int, " type:"), one(K::Int, " shape:")}}),
    make({OP(xfer_real_lit_to_qdc), nullptr, {qdc, {L::RealLiteral, K::Int, " #"}}}),
    make({OP(xfer_pin_to_qdc), nullptr, {dev, qdc, one(K::Int, " pin:")}}),
    make({OP(xfer_qdc_to_pin), nullptr, {dev, qdc, one(K::Int, " pin:")}}),
    make({OP(math3_real_scalar), nullptr, {mathOp, qdc, qdc, qdc}}),
    make({OP(math3_int_scalar), nullptr, {mathOp, qdc, qdc, qdc}}),
    make({OP(create_real_scalar), nullptr, {qdc}}),
    make({OP(create_int_scalar), nullptr, {qdc}}),
    make({OP(xfer_int_lit_to_qdc), nullptr, {qdc, one(K::Int, " #")}}),
    make({OP(real_to_int), nullptr, {qdc, qdc}}),
    make({OP(int_to_real), nullptr, {qdc, qdc}}),
    make({OP(int_array_access), nullptr, {qdc, qdcSp, qdcsToZero}}),
    make({OP(real_array_access), nullptr, {one(K::QdcReg, " result:"), one(K::QdcReg, " array:", " "), qdcsToZero}}),
    make({OP(func_int_scalar), nullptr, {mathOp, qdcSp, qdcsToZero}}),
    make({OP(branch_if_int_scalar_false), nullptr, {br, qdc}}),
    make({OP(branch_if_real_scalar_false), nullptr, {br, qdc}}),
    make({OP(assign_real), "assign real l <- r", {qdc, qdc}}),
    make({OP(assign_int), "assign int l <- r", {qdc, qdc}}),
    make({OP(assign_real_array), "assign real array:",
          {one(K::QdcReg, " result:"), one(K::QdcReg, " lhs array: "),
           {L::CountedList, K::QdcReg, " #dims ", " at", " qdc:", ""}, qdc}}),
    make({OP(assign_int_array), "assign int array:",
          {one(K::QdcReg, " result qdc "), one(K::QdcReg, " lhsArray "),
           {L::CountedList, K::QdcReg, " #dims ", " at", " qdc:", ""}, qdc}}),
    make({OP(copy_reg), "copy from reg", {one(K::QdcReg, " "), one(K::QdcReg, " to reg ")}}),
    make({OP(exec_jct), nullptr, {dev, one(K::Int, " pin:"), boolean}}),
    make({OP(create_complex_scalar), nullptr, {qdc}}),
    make({OP(create_pcomplex_scalar), nullptr, {qdc}}),
    make({OP(int_to_complex), nullptr, {qdc, qdc}}),
    make({OP(int_to_pcomplex), nullptr, {qdc, qdc}}),
    make({OP(real_to_complex), nullptr, {qdc, qdc}}),
    make({OP(real_to_pcomplex), nullptr, {qdc, qdc}}),
    make({OP(math3_complex_scalar), nullptr, {mathOp, qdc, qdc, qdc}}),
    make({OP(math3_pcomplex_scalar), nullptr, {mathOp, qdc, qdc, qdc}}),
    make({OP(func_complex_scalar), nullptr, {mathOp, qdcSp, qdcsToZero}}),
    make({OP(func_pcomplex_scalar), nullptr, {mathOp, qdcSp, qdcsToZero}}),
    make({OP(func_real_scalar), nullptr, {mathOp, qdcSp, qdcsToZero}}),
    make({OP(eval_expr_node), "eval_expr_node:",
          {{L::ExprNodeOp, K::Int, " op#"}, one(K::QdcReg, " resQdc:"),
           {L::CountedList, K::QdcReg, " numParms:", " ", "qdc:", " "}}}),
    make({OP(xfer_reals_to_Cpx), nullptr,
          {one(K::QdcReg, " res:"), one(K::QdcReg, " real:"), one(K::QdcReg, " imag:", " ")}}),
    make({OP(xfer_reals_to_Pcx), nullptr,
          {one(K::QdcReg, " res:"), one(K::QdcReg, " real:"), one(K::QdcReg, " imag:", " ")}}),
    make({OP(create_cstring_scalar), nullptr, {qdc}}),
    make({OP(xfer_string_lit_to_qdc), nullptr, {qdc, text}}),
    make({OP(formula_yacc_error), "formula yacc error:", {text}}),
    make({OP(convert_nil_to_Real_0), nullptr, {one(K::QdcReg, " qdcOld:"), one(K::QdcReg, " qdcNew:")}}),
    make({OP(get_global_by_name), "get_global_by_name:", {qdc, text}}),
    make({OP(eval_cast), nullptr, {one(K::Int, " <", ">"), one(K::QdcReg, " res:"), one(K::QdcReg, " oper:")}}),
    make({OP(eval_array_slice), nullptr, {one(K::QdcReg, " res:"), one(K::QdcReg, " array:"), slices}}),
    make({OP(eval_build_array), nullptr,
          {one(K::QdcReg, " res:"), {L::CountedList, K::QdcReg, " numVals:", " ", "qdc:", " "}}}),
    make({OP(eval_record_slice), nullptr, {qdc, one(K::QdcReg, " orig rec:"), text}}),
    make({OP(eval_assign_global), nullptr, {qdc, one(K::QdcReg, " rhs:"), text}}),
    make({OP(eval_assign_array_slice), "eval_assign_array_slice:",
          {one(K::QdcReg, " res:"), one(K::QdcReg, " rhs:", " "), {L::LeftSide}, slices}}),
    make({OP(eval_assign_record_slice), "eval_assign_record_slice:",
          {one(K::QdcReg, " res:"), one(K::QdcReg, " rhs:", " "), {L::LeftSide}, {L::AccessSteps}}}),
    make({OP(eval_error), nullptr, {{L::ErrorCode, K::Int, " "}}}),
    make({OP(eval_triadic), "eval triadic", {one(K::QdcReg, " expr:"), one(K::Branch, " br:", " ")}}),
    make({OP(branch_if_container_false), nullptr, {br, qdc}}),
    make({OP(xfer_declVar), "xfer_declVar to qdc", {one(K::QdcReg, " "), dev, text}}),
    make({OP(xfer_qdc_to_declVar), "xfer_qdc to declVar", {one(K::QdcReg, "  qdc:"), dev, text}}),
    make({OP(xfer_qdc_to_declVar_NO_SET_DEFPROP), "xfer_qdc to declVar_NO_SET_DEFPROP",
          {one(K::QdcReg, "  qdc:"), dev, text}}),
    make({OP(eval_assign_global_NO_SET_DEFPROP), nullptr, {qdc, one(K::QdcReg, " rhs:"), text}}),
    make({OP(poll_async_device), nullptr, {dev}}),
    make({OP(pcode_async_device), nullptr, {dev}}),
    make({OP(stop_async_propagate_set_guards), nullptr, {dev, bools}}),
    make({OP(create_real_1darray), nullptr, {qdc}}),
    make({OP(create_int_1darray), nullptr, {qdc}}),
    make({OP(create_waveform), nullptr, {qdc}}),
    make({OP(create_spectrum), nullptr, {qdc}}),
    make({OP(func_real_array), nullptr, {mathOp, qdcSp, qdcsToZero}}),
    make({OP(func_int_array), nullptr, {mathOp, qdcSp, qdcsToZero}}),
    make({OP(func_waveform), nullptr, {mathOp, qdcSp, qdcsToZero}}),
    make({OP(func_spectrum), nullptr, {mathOp, qdcSp, qdcsToZero}}),
    make({OP(math3_real_array1d), nullptr, {mathOp, qdc, qdc, qdc}}),
    // Listed so that old code lists, but never executed: generators do not emit it.
    make({OP(math3_int_array1d), nullptr, {mathOp, qdc, qdc, qdc}, true, false, false}),
    make({OP(real_to_int_truncate), nullptr, {qdc, qdc}}),
    make({OP(clear_qdc), nullptr, {qdc}}),
    make({OP(get_global_by_name_NO_COPY), "get_global_by_name_NO_COPY:", {qdc, text}}),
    make({OP(assign_qdc), "assign qdc l <- r", {qdc, qdc}}),
    make({OP(set_assign_qdc), "SET assign qdc l <- r", {qdc, qdc}}),
    make({OP(set_eval_assign_global), "SET eval_assign_global", {qdc, one(K::QdcReg, " rhs:"), text}}),
    make({OP(eval_assign_function), "eval_assign_function:",
          {one(K::QdcReg, " lhs "), one(K::QdcReg, " res:"), one(K::QdcReg, " rhs:", " "),
           {L::CountedList, K::QdcReg, "numParms:", " ", "qdc:", " "}}}),
    make({OP(comObjGetProp), "comObjGetProp or addRef", {one(K::QdcReg, " qdcNew:"), one(K::QdcReg, " qdcOld:")}}),
    make({OP(create_libCont_scalar), nullptr, {qdc}}),
    make({OP(get_Library_by_name), "get_Library_by_name:", {qdc, text}}),
};

#undef OP

constexpr PCodeWord firstOp = 1000;
constexpr PCodeWord lastOp = 1234;

// Steps of eval_assign_record_slice reuse opcode numbers as tags.
constexpr PCodeWord stepSlice = 1121;
constexpr PCodeWord stepField = 1123;
constexpr PCodeWord stepMethod = 1021;
constexpr PCodeWord stepCall = 1037;

void walkText(const OperandSpec& s, OperandSink& sink) {
    sink.textChars(sink.field({FieldKind::TextLen, s.prefix, s.suffix}));
}

// A step's registers: " numParms:%d" then " qdc:%d" each.
void walkStepRegisters(OperandSink& sink) {
    const PCodeWord n = sink.field({FieldKind::Count, " numParms:"});
    for (PCodeWord i = 0; i < n; ++i) sink.field({FieldKind::QdcReg, " qdc:"});
}

void walkSlice(OperandSink& sink) {
    const PCodeWord code = sink.field({FieldKind::DimCode});
    if (code == pcodetag::range) {
        sink.field({FieldKind::QdcReg, "", " - "});
        if (sink.field({FieldKind::DimEnd}) == pcodetag::wholeDim)
            sink.literal("*");
        else
            sink.field({FieldKind::QdcReg});
    } else if (code == pcodetag::wholeDim) {
        sink.literal("*");
    } else {
        sink.field({FieldKind::QdcReg, "val "});
    }
}

void walkSlices(const char* prefix, const char* suffix, OperandSink& sink) {
    const PCodeWord n = sink.field({FieldKind::Count, prefix, suffix});
    for (PCodeWord i = 0; i < n; ++i) {
        if (i > 0) sink.literal(", ");
        walkSlice(sink);
    }
}

void walkSteps(OperandSink& sink) {
    for (;;) {
        const PCodeWord step = sink.field({FieldKind::Int, " step:"});
        if (step == 0) return;
        if (step == stepSlice) {
            walkSlices(" numDims:", " ", sink);
        } else if (step == stepField) {
            walkText(text, sink);
        } else if (step == stepMethod) {
            walkText(text, sink);
            walkStepRegisters(sink);
        } else if (step == stepCall) {
            walkStepRegisters(sink);
        } else {
            sink.invalid();
        }
    }
}

void walkOperand(const OperandSpec& s, OperandSink& sink) {
    switch (s.layout) {
    case Layout::One:
        sink.field({s.kind, s.prefix, s.suffix});
        return;
    case Layout::RealLiteral:
        sink.realLiteral(s.prefix);
        return;
    case Layout::Text:
        walkText(s, sink);
        return;
    case Layout::CountedList: {
        const PCodeWord n = sink.field({FieldKind::Count, s.prefix, s.suffix});
        for (PCodeWord i = 0; i < n; ++i) sink.field({s.kind, s.elemPrefix, s.elemSuffix});
        return;
    }
    case Layout::ListToMinus1:
    case Layout::ListToZero: {
        const PCodeWord end = s.layout == Layout::ListToMinus1 ? -1 : 0;
        while (sink.field({s.kind, s.elemPrefix, s.elemSuffix, true, end}) != end) {
        }
        return;
    }
    case Layout::Slices:
        walkSlices(s.prefix, s.suffix, sink);
        return;
    case Layout::ExprNodeOp: {
        const PCodeWord op = sink.field({FieldKind::Int, s.prefix});
        if (op == pcodetag::builtInCall) {
            sink.field({FieldKind::FuncRow, " Function op "});
        } else {
            sink.literal(" ");
            sink.literal(exprOpText(static_cast<ExprOp>(op)));
        }
        return;
    }
    case Layout::LeftSide:
        if (sink.peekLeftSide() == pcodetag::localLeftSide) {
            sink.field({FieldKind::LeftMark});
            sink.field({FieldKind::QdcReg, "lhs qdc:"});
        } else {
            walkText(leftText, sink);
        }
        return;
    case Layout::AccessSteps:
        walkSteps(sink);
        return;
    case Layout::ErrorCode: {
        const PCodeWord code = sink.field({FieldKind::Int, s.prefix});
        if (code >= 1 && code <= 3) walkText(text, sink);
        return;
    }
    }
}

}  // namespace

const OpInfo* opInfo(PCodeWord op) {
    static const auto index = [] {
        std::array<const OpInfo*, lastOp - firstOp + 1> byOp{};
        for (const OpInfo& info : table) byOp[static_cast<PCodeWord>(info.op) - firstOp] = &info;
        return byOp;
    }();
    if (op < firstOp || op > lastOp) return nullptr;
    return index[op - firstOp];
}

const OpInfo* opTableBegin() { return std::begin(table); }
const OpInfo* opTableEnd() { return std::end(table); }

void walkOperands(const OpInfo& info, OperandSink& sink) {
    for (int i = 0; i < info.numOperands; ++i) walkOperand(info.operands[i], sink);
}

}  // namespace qel
