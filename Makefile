# make run   installs what is missing, builds into build/ and starts the program
# make test  installs what is missing, builds into build-test/ (AddressSanitizer)
#            and runs every test headless through ctest, the fuzzers (built by
#            clang) for 25 seconds each among them
JOBS ?= $(shell nproc)

.PHONY: run test deps build clean

deps:
	./tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j$(JOBS)

run: build
	./build/wordmill

test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DWORDMILL_SANITIZE=ON -DWORDMILL_FUZZ=ON
	cmake --build build-test -j$(JOBS)
	cd build-test && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf build build-test
