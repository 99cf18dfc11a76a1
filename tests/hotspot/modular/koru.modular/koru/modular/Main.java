package koru.modular;

// Says which module it was loaded from and what it was handed, then makes a restricted call
// (loading a native library), which Java 22 and later warn about unless native access is
// enabled for this module.
public class Main {
  public static void main(String[] args) {
    StringBuilder received = new StringBuilder();
    for (String argument : args) received.append('[').append(argument).append(']');
    System.out.println("module " + Main.class.getModule().getName() + " args " + received);
    try {
      System.loadLibrary("koru-missing");
    } catch (UnsatisfiedLinkError expected) {
      System.out.println("restricted call made");
    }
  }
}
