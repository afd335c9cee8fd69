# The build contract of distributed testers (OpenBench, fishtest-style workers): `make -j EXE=PATH`
# builds the tessaline program to PATH with the compiler CXX. A thin layer over CMake: only the
# program is built, without the tests, and a newer compiler's new warnings do not stop the build.
EXE ?= tessaline
CXX ?= g++
BUILD_DIR ?= build-make
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all tessaline clean
all: tessaline

tessaline:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$(CXX)" \
		-DENGINE_TESTS=OFF -DENGINE_WERROR=OFF
	cmake --build $(BUILD_DIR) --target tessaline --parallel $(JOBS)
	mkdir -p "$(dir $(EXE))"
	cp $(BUILD_DIR)/tessaline "$(EXE)"

clean:
	rm -rf $(BUILD_DIR)
