// The Python module's programs as data: brant.Instruction, and brant.Program made of
// instructions, with its fields, its load text, equality and pickling.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <functional>

#include "mars/api/brant.h"
#include "mars/api/pybrant.h"

namespace brant::api::python {

namespace {

// A value as an instruction holds it: a 16-bit word, signed; a core reduces it to its size.
int16_t value_of(const char* keyword, int64_t v) {
    // The range is tested before the narrowing cast, since a cast alone would wrap: 40000 would
    // turn into -25536 without a word. Both ends are accepted, so 32767 passes and 32768 throws,
    // with the keyword at the front of the message ("a=32768: ...") to tell the A value from the B
    // value.
    if (v < INT16_MIN || v > INT16_MAX)
        throw Error(std::string(keyword) + "=" + std::to_string(v) + ": a value must be from -32768 to 32767");
    return static_cast<int16_t>(v);
}

std::string opcode_of(const Instruction& in) { return mars_opcode_name(in.opcode); }
std::string modifier_of(const Instruction& in) { return modifier_name(in.modifier); }
// `mode` is used as an index into kMarsModeChars, so it must lie within that table. The result is
// a string of one character, the form instruction_of takes a mode in.
std::string mode_of(uint8_t mode) { return std::string(1, kMarsModeChars[mode]); }

// Serves both Python's constructor and unpickling, so a pickled instruction passes the same checks
// as one written by hand. The values arrive as 64-bit integers for value_of to see them whole; the
// names go to make_instruction as given.
Instruction instruction_of(const std::string& opcode, const std::string& modifier, const std::string& a_mode,
                           int64_t a, const std::string& b_mode, int64_t b) {
    return make_instruction(opcode, modifier, a_mode, value_of("a", a), b_mode, value_of("b", b));
}

// Writes the call that builds the instruction again, its six parts in the order instruction_of
// takes them: brant.Instruction('MOV', 'I', '$', 0, '$', 1).
std::string repr_of(const Instruction& in) {
    return "brant.Instruction('" + opcode_of(in) + "', '" + modifier_of(in) + "', '" + mode_of(in.amode) + "', " +
           std::to_string(in.a) + ", '" + mode_of(in.bmode) + "', " + std::to_string(in.b) + ")";
}

// The one tuple behind both pickling and __hash__. The opcode, modifier and modes go in as names,
// not as their numbers here, so a pickle does not depend on how those are numbered. The unpickling
// code reads the parts by index, so a change of order here must be made there too.
py::tuple state_of(const Instruction& in) {
    return py::make_tuple(opcode_of(in), modifier_of(in), mode_of(in.amode), in.a, mode_of(in.bmode), in.b);
}

// A program's start as given to Program: an offset into its instructions, which loading checks.
uint32_t start_of(int64_t start) {
    // Tested before the cast to an unsigned type, which would turn -1 into 4294967295. Whether the
    // offset falls inside the program is not known here, as this sees the number alone.
    if (start < 0 || start > UINT32_MAX)
        throw Error("start=" + std::to_string(start) + ": the start is an offset into the instructions, from 0");
    return static_cast<uint32_t>(start);
}

}  // namespace

// Registers Instruction whole, then adds to the Program class that the module must already hold.
// Program's constructor, `instructions` property and pickle state all carry Instruction values,
// which Python can exchange with C++ once that class is registered.
void def_programs(py::module_& m) {
    // __hash__ must be defined along with __eq__: pybind11 makes a class with __eq__ alone
    // unhashable. The hash is that of the state_of tuple, so instructions of the same six parts
    // hash alike. With py::is_operator, comparing to an object of another type yields
    // NotImplemented instead of raising TypeError.
    py::class_<Instruction>(m, "Instruction",
                            "One instruction: opcode, modifier, A mode, A value, B mode, B value, as in\n"
                            "Instruction('MOV', 'I', '$', 0, '$', 1). Names in any case; values from -32768 to\n"
                            "32767, reduced to the core when a program is loaded.")
        .def(py::init(&instruction_of), py::arg("opcode"), py::arg("modifier"), py::arg("a_mode"), py::arg("a"),
             py::arg("b_mode"), py::arg("b"))
        .def_static("parse", &parse_instruction, py::arg("text"), py::arg("coresize") = 8000,
                    "One instruction's text, read as the hills' dialect reads it ('mov.i $0, $1', 'dat #-1' with\n"
                    "its default modifier), its values reduced into (-coresize/2, coresize/2]. Raises ValueError.")
        .def_property_readonly("opcode", &opcode_of, "The opcode's mnemonic, in capitals: 'MOV'.")
        .def_property_readonly("modifier", &modifier_of, "The modifier: 'A', 'B', 'AB', 'BA', 'F', 'X' or 'I'.")
        .def_property_readonly(
            "a_mode", [](const Instruction& in) { return mode_of(in.amode); }, "The A operand's mode: one of #$@<*{}>.")
        .def_property_readonly(
            "a", [](const Instruction& in) { return in.a; }, "The A value.")
        .def_property_readonly(
            "b_mode", [](const Instruction& in) { return mode_of(in.bmode); }, "The B operand's mode: one of #$@<*{}>.")
        .def_property_readonly(
            "b", [](const Instruction& in) { return in.b; }, "The B value.")
        .def("__str__", &instruction_text, "As a load file writes it: 'MOV.I $0, $1'.")
        .def("__repr__", &repr_of)
        .def(
            "__eq__", [](const Instruction& x, const Instruction& y) { return x == y; }, py::is_operator())
        .def("__hash__", [](const Instruction& in) { return py::hash(state_of(in)); })
        .def(py::pickle(&state_of, [](const py::tuple& t) {
            // Reads the tuple in state_of's order: opcode, modifier, A mode, A value, B mode, B
            // value. The values are cast to int64_t, not int16_t, so one out of range reaches
            // value_of and its message.
            return instruction_of(t[0].cast<std::string>(), t[1].cast<std::string>(), t[2].cast<std::string>(),
                                  t[3].cast<int64_t>(), t[4].cast<std::string>(), t[5].cast<int64_t>());
        }));

    // Looks up the class as a plain Python object and views it as a class_<Program>, so that more
    // members can be added. The cast checks nothing, and a module with no "Program" attribute yet
    // raises here.
    auto program = py::reinterpret_borrow<py::class_<Program>>(m.attr("Program"));
    program
        .def(py::init([](std::vector<Instruction> instructions, int64_t start, std::string name, std::string author,
                         std::optional<int64_t> pin) {
                 return from_instructions(std::move(instructions), start_of(start), std::move(name),
                                          std::move(author), pin);
             }),
             py::arg("instructions"), py::arg("start") = 0, py::arg("name") = "", py::arg("author") = "",
             py::arg("pin") = py::none(),
             "A program made of instructions, its first task at `start`. It is checked when it battles, as\n"
             "a load file is (its length, its start, the opcodes and modes the rules run).")
        .def_property_readonly(
            "instructions", [](const Program& p) { return fields_of(p).instructions; },
            "Its instructions as a MARS holds them (an object's with the '88 programs' modifiers).")
        .def_property_readonly(
            "start", [](const Program& p) { return fields_of(p).start; }, "The offset of its first task.")
        .def_property_readonly(
            "author", [](const Program& p) { return fields_of(p).author; }, "Its author, or ''.")
        .def_property_readonly(
            "pin", [](const Program& p) { return fields_of(p).pin; }, "Its P-space identity (PIN), or None.")
        .def("load_text", &load_text, "The program as a load file, as `pmars -A` writes it.")
        .def(
            "__eq__", [](const Program& x, const Program& y) { return x == y; }, py::is_operator())
        .def(py::pickle(
            [](const Program& p) {
                // The file's bytes go as py::bytes: a std::string would become a Python str, which
                // fails for bytes that are not UTF-8, as an object file's may be. The form goes as
                // an int, which pickles without the enum being known to Python.
                return py::make_tuple(static_cast<int>(p.form), p.name, py::bytes(p.bytes), p.path, p.instructions,
                                      p.start, p.author, p.pin);
            },
            [](const py::tuple& t) {
                // Sets the fields one by one instead of going through from_instructions, so a
                // program that came from a file gets back its form, bytes and path too. The eight
                // indexes must match the tuple made above; a field added to Program needs a place
                // in both.
                Program p;
                p.form = static_cast<Program::Form>(t[0].cast<int>());
                p.name = t[1].cast<std::string>();
                p.bytes = t[2].cast<std::string>();
                p.path = t[3].cast<std::string>();
                p.instructions = t[4].cast<std::vector<Instruction>>();
                p.start = t[5].cast<uint32_t>();
                p.author = t[6].cast<std::string>();
                p.pin = t[7].cast<std::optional<int64_t>>();
                return p;
            }));
}

}  // namespace brant::api::python
