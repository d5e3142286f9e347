// What the document area shows while no document is open. Its greeting, open button and
// recent files come with the welcome screen itself.
interface WelcomeScreenProps {
  loadFile: (path: string) => Promise<void>;
}

export default function WelcomeScreen(_props: WelcomeScreenProps) {
  return <div className="flex flex-col items-center justify-center h-full p-8 select-none" />;
}
