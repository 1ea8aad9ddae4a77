# Turns one file into a C++ source that registers its bytes as a built-in
# resource. Run as: cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=LOGO -P embed_resource.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    "
       bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Made from ${INPUT} by embed_resource.cmake.
#include \"platform/resources.h\"

namespace {

const uint8_t kBytes[] = {
    ${bytes}
};
const tavlo::ResourceRegistration kRegistration(\"${NAME}\", kBytes);

}  // namespace
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
