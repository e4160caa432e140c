// The object that carries the tests' precompiled header; every test reuses it.
