# Suites.
