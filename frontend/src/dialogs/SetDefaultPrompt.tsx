// The start-up prompt to make the program the default Markdown reader. Its content comes
// with the dialogs; until then it shows nothing.
interface SetDefaultPromptProps {
  onClose: (dontShowAgain: boolean) => void;
}

export default function SetDefaultPrompt(_props: SetDefaultPromptProps) {
  return null;
}
