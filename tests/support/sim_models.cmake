# One model per family for the tests that run whole updates against the
# simulated adapter, and its adapter's options: the 33x adapter is back well
# within the engine's fixed 2 s restart wait; the 11xx one restarts after the
# test file's 9 lines, not after a quiet time.
set(sim_families line 33x 11xx)
set(model_line Kelo03)
set(model_33x BXQ3322)
set(options_33x --restart-ms 100)
set(model_11xx BXQ1103)
set(options_11xx --lines 9)
