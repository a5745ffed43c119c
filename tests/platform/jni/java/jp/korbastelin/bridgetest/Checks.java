package jp.korbastelin.bridgetest;

import java.util.Objects;

/** Named checks that print one line each and a closing count. */
final class Checks {
    private int passed;
    private int failed;

    void equal(String name, Object expected, Object actual) {
        check(name, Objects.equals(expected, actual),
              "expected <" + expected + "> but was <" + actual + ">");
    }

    void contains(String name, String text, String part) {
        check(name, text.contains(part), "<" + part + "> not in <" + text + ">");
    }

    void check(String name, boolean condition, String detail) {
        if (condition) {
            ++passed;
            System.out.println("ok - " + name);
        } else {
            ++failed;
            System.out.println("FAIL - " + name + ": " + detail);
        }
    }

    /** Prints "N passed, N failed" and returns the process exit status. */
    int finish() {
        System.out.println(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
