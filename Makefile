# The two commands of the project. Everything else lives in scripts/.
.PHONY: run test build bootstrap fuzz bench

run:
	@scripts/bootstrap
	@scripts/run

test:
	@scripts/bootstrap
	@scripts/build build Sanitize
	@scripts/test

# Conveniences for development (see README).
bootstrap:
	@scripts/bootstrap

build:
	@scripts/bootstrap
	@scripts/build build Sanitize

# Workspace server benchmarks (figures in docs/benchmarks.md); never part of `make test`.
# BENCH_BUILD picks the Release build folder (e.g. make bench BENCH_BUILD=build-core-rel).
BENCH_BUILD ?= build-bench
bench:
	@workspace-server/bench/run_benchmarks.sh $(abspath $(BENCH_BUILD))

# Ten minutes of libFuzzer on the GraphQL parser and validator (FUZZ_SECONDS to change it).
fuzz:
	@workspace-server/fuzz/run_fuzz.sh $(or $(FUZZ_SECONDS),600) $(CURDIR)/build-fuzz
