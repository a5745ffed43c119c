package jp.korbastelin.Quindlevarsol;

/** A host main class without any of the methods the game calls. */
public final class Quindlevarsol {
    private Quindlevarsol() {}
}
