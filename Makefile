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
