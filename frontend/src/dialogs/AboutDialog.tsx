// The About box. Its content comes with the dialogs; until then it shows nothing.
interface AboutDialogProps {
  onClose: () => void;
}

export default function AboutDialog(_props: AboutDialogProps) {
  return null;
}
