# Front door: `make` builds, `make test` builds and runs every test, `make bench` runs the
# benchmarks, `make demo` walks one order over the sample board.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

# Debian packages the build and the tests need, and the command or file that shows each one.
PACKAGES := cmake:/usr/bin/cmake g++:/usr/bin/g++ ninja-build:/usr/bin/ninja \
            libgtest-dev:/usr/include/gtest/gtest.h libvterm-dev:/usr/include/vterm.h \
            libtinfo-dev:/usr/include/term.h \
            man-db:/usr/bin/man groff-base:/usr/bin/groff dpkg-dev:/usr/bin/dpkg-shlibdeps \
            dosfstools:/usr/sbin/mkfs.fat fusefat:/usr/bin/fusefat lintian:/usr/bin/lintian \
            mtools:/usr/bin/mcopy python3:/usr/bin/python3 \
            clang-format:/usr/bin/clang-format
# What `make coverage` needs besides.
COVERAGE_PACKAGES := gcovr:/usr/bin/gcovr
# What `make tidy` needs besides.
TIDY_PACKAGES := clang-tidy:/usr/bin/run-clang-tidy
# And what `make fuzz` needs besides: clang and its libFuzzer runtime (a file pattern).
FUZZ_PACKAGES := clang:/usr/bin/clang++ \
            libclang-rt-14-dev:/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a

.PHONY: all build test tidy tidy-deps shuffle sanitize coverage coverage-deps bench demo fuzz deps fuzz-deps install uninstall package clean

all: build

# Installs the packages of $(1) that are missing (as root, through apt-get), or names them.
define install_missing
	@missing=""; \
	for p in $(1); do \
	  pkg=$${p%%:*}; file=$${p#*:}; \
	  ls -d $$file >/dev/null 2>&1 || missing="$$missing $$pkg"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null; then \
	    echo "installing:$$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing || exit 1; \
	  else \
	    echo "missing Debian packages:$$missing (install them, or run make as root)"; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

coverage-deps: deps
	$(call install_missing,$(COVERAGE_PACKAGES))

fuzz-deps: deps
	$(call install_missing,$(FUZZ_PACKAGES))

tidy-deps: deps
	$(call install_missing,$(TIDY_PACKAGES))

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTOOLKIT_WERROR=$(WERROR)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# ctest shows no output of a test that passes: the fault sweep's summary is shown from the
# file its last test writes, whatever the outcome.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	  if [ -f fault-summary.txt ]; then cat fault-summary.txt; fi; exit $$status

# Every test program run whole, its tests shuffled in one process (SEED=N repeats an order).
SEED ?= 0
shuffle: build
	./tests/whole_shuffled.sh $(BUILD_DIR)/bin $(JOBS) $(SEED)

# The whole suite again in a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# (its own build dir). A finding is reported on standard error, ends its process with exit code
# 66 and leaves a note of the process in sanitizer-reports/ (tests/support/sanitizer_options.cpp):
# any note fails the run, whatever the test made of its program's end.
SANITIZE_DIR ?= $(BUILD_DIR)-sanitize
sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOOLKIT_SANITIZE=ON \
	  -DTOOLKIT_WERROR=$(WERROR)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@rm -rf $(SANITIZE_DIR)/sanitizer-reports && mkdir -p $(SANITIZE_DIR)/sanitizer-reports
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	reports=$$(ls sanitizer-reports); \
	for r in $$reports; do echo "sanitizer finding in $$(cat sanitizer-reports/$$r) ($$r)"; done; \
	if [ -n "$$reports" ]; then echo "$$(echo $$reports | wc -w) sanitizer findings"; exit 1; fi; \
	exit $$status

# The whole suite in a Debug build with coverage (its own build dir), then the line and the
# branch coverage of each source file of the programs and of common/ (the tests, benchmarks
# and fuzz targets left out), in two tables. What no test reaches shows in the HTML pages of
# $(COVERAGE_DIR)/coverage/, line by line. The programs write their counts at every stop
# (common/run/coverage_flush.hpp); docs/coverage.md tells what the figures showed.
COVERAGE_DIR ?= $(BUILD_DIR)-coverage
COVERAGE_FILTER := --root . --exclude 'tests/' --exclude 'bench/' --exclude 'fuzz/' \
                   --exclude-unreachable-branches --exclude-throw-branches
coverage: coverage-deps
	cmake -S . -B $(COVERAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOOLKIT_COVERAGE=ON \
	  -DTOOLKIT_WERROR=$(WERROR)
	cmake --build $(COVERAGE_DIR) -j $(JOBS)
	find $(COVERAGE_DIR) -name '*.gcda' -delete
	cd $(COVERAGE_DIR) && ctest -j $(JOBS) || echo "(some tests failed: the figures below are theirs too)"
	mkdir -p $(COVERAGE_DIR)/coverage
	gcovr $(COVERAGE_FILTER) --object-directory $(COVERAGE_DIR) -j $(JOBS) \
	  --html-details $(COVERAGE_DIR)/coverage/index.html --txt - \
	  --json $(COVERAGE_DIR)/coverage/coverage.json
	gcovr --add-tracefile $(COVERAGE_DIR)/coverage/coverage.json --root . --txt - --branches

# clang-tidy with the checks of .clang-tidy over the sources of the programs and of common/
# (their own build dir, configured only: the compile commands are all it needs). Any finding
# fails it.
TIDY_DIR ?= $(BUILD_DIR)-tidy
TIDY_SOURCES := '^$(CURDIR)/(common|command|checkers|copyorder|listdesc|pairpick|floppy)/.*\.cpp$$'
tidy: tidy-deps
	cmake -S . -B $(TIDY_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=OFF \
	  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	run-clang-tidy -p $(TIDY_DIR) -j $(JOBS) -quiet $(TIDY_SOURCES)

# Every bench_* program adds its result lines to one file; the table of them comes last.
bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@results=$$(realpath $(BUILD_DIR))/bench-results.tsv; rm -f "$$results"; \
	for b in $(BUILD_DIR)/bin/bench_*; do \
	  echo "== $$(basename $$b)"; BENCH_RESULTS="$$results" $$b $(BUILD_DIR)/bin || exit 1; \
	done; \
	./bench/table.sh "$$results"

# PREFIX (default /usr/local) and DESTDIR (a staging root) as usual.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip

# Takes away what `install` put under the same PREFIX and DESTDIR, each file by name (the
# sample board's as the source tree lists them), then the directories left empty: only the
# toolkit's own under a PREFIX, which may be the system's, and under a DESTDIR, whose
# directories are all the install's, every one up to DESTDIR. Never rm -r: a file of anyone
# else stays, and so does its directory. It needs no build.
PROGRAMS := checkorder checkspecial copyorder copyspcl listdesc pairpick floppy
uninstall:
	@root="$(DESTDIR)$(PREFIX)"; doc="$$root/share/doc/order-toolkit"; \
	for program in $(PROGRAMS); do rm -f "$$root/bin/$$program"; done; \
	for page in $(notdir $(wildcard man/*.1 man/*.7)); do \
	  section=man$${page##*.}; \
	  rm -f "$$root/share/man/$$section/$$page.gz" "$$root/share/man/$$section/$$page"; \
	done; \
	rm -f "$$root/share/lintian/overrides/order-toolkit" "$$root/libexec/order-toolkit/COMMAND.COM"; \
	rm -f "$$doc/README.md" "$$doc/HACKING.md" "$$doc/copyright" "$$doc/changelog.gz"; \
	(cd examples && find board ! -type d) | while IFS= read -r file; do \
	  rm -f "$$doc/examples/$$file"; \
	done; \
	for own in "$$doc" "$$root/libexec/order-toolkit"; do \
	  [ ! -d "$$own" ] || find "$$own" -depth -type d -exec rmdir --ignore-fail-on-non-empty {} +; \
	done; \
	if [ -n "$(DESTDIR)" ]; then \
	  top=$$(printf '%s' "$(DESTDIR)" | sed 's:/*$$::'); \
	  for dir in bin libexec share/man/man1 share/man/man7 share/lintian/overrides share/doc; do \
	    at="$$root/$$dir"; \
	    while [ "$$at" != "$$top" ] && [ "$$at" != / ] && [ "$$at" != . ]; do \
	      [ ! -d "$$at" ] || rmdir --ignore-fail-on-non-empty "$$at"; \
	      at=$$(dirname "$$at"); \
	    done; \
	  done; \
	fi; \
	echo "the order toolkit is removed from $$root"

# A Debian package installing the same files under /usr, in $(BUILD_DIR)/.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# Leaves $(BUILD_DIR)/demo-board, the board of the README's walk by hand (with a large file).
demo: build
	./examples/demo.sh $(BUILD_DIR)/bin $(BUILD_DIR)/demo-board

# Seeds in tests/fuzz/NAME; what a run learns stays in $(BUILD_DIR)-fuzz/corpus/NAME, a
# finding in $(BUILD_DIR)-fuzz/NAME-crash-*.
fuzz: fuzz-deps
	cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTOOLKIT_FUZZ=ON \
	  -DBUILD_TESTING=OFF
	cmake --build $(BUILD_DIR)-fuzz -j $(JOBS) --target fuzzers
	for f in $(BUILD_DIR)-fuzz/bin/fuzz_*; do \
	  name=$$(basename $$f); name=$${name#fuzz_}; \
	  mkdir -p $(BUILD_DIR)-fuzz/corpus/$$name; \
	  seeds=; [ -d tests/fuzz/$$name ] && seeds=tests/fuzz/$$name; \
	  echo "== $$name, $(FUZZ_SECONDS) s"; \
	  setsid -w $$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(BUILD_DIR)-fuzz/$$name- \
	    $(BUILD_DIR)-fuzz/corpus/$$name $$seeds || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-sanitize $(BUILD_DIR)-coverage $(BUILD_DIR)-tidy
