# Sourced by the scripts that build the test build: chooses its compiler.
# Under the sanitizers clang compiles this code in half the time g++ takes, and its precompiled headers cost
# little to load, also on a busy machine (g++ maps a header of 150 MB or more into every compile and copies
# what it touches). A build folder keeps the compiler it was first configured with; CC and CXX choose another
# for a new one.
if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
    export CC=clang CXX=clang++
fi
