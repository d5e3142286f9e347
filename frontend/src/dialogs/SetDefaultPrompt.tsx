// The start-up prompt offering to make the program the default Markdown reader.
import { useState } from 'react';
import { Settings } from 'lucide-react';
import { isClickable, promptButtonLabel, useDefaultAppAction } from './defaultAppAction';
import DialogFrame from './DialogFrame';
import { PRODUCT_NAME } from './product';

interface SetDefaultPromptProps {
  onClose: (dontShowAgain: boolean) => void;
}

// Long enough to read "Done ✓" before the prompt goes.
export const SUCCESS_CLOSE_DELAY_MS = 1200;

export default function SetDefaultPrompt({ onClose }: SetDefaultPromptProps) {
  const [dontShowAgain, setDontShowAgain] = useState(false);
  // The timer outlives the prompt on purpose: a success always stores the answer.
  const { status, errorText, handleSetDefault } = useDefaultAppAction(() =>
    setTimeout(() => onClose(true), SUCCESS_CLOSE_DELAY_MS),
  );
  const close = () => onClose(dontShowAgain);

  return (
    <DialogFrame width="w-[380px]" onClose={close}>
      <div className="w-12 h-12 rounded-full bg-[var(--sidebar-bg)] flex items-center justify-center mb-4">
        <Settings size={24} className="text-[var(--link-color)]" />
      </div>
      <h2 className="text-lg font-bold mb-2">Set as default Markdown viewer?</h2>
      <p className="text-sm text-gray-500 mb-6 leading-relaxed">
        Open <code className="text-xs bg-[var(--sidebar-bg)] px-1.5 py-0.5 rounded">.md</code> files
        directly with {PRODUCT_NAME} by setting it as your default app.
      </p>
      <div className="flex gap-3 w-full mb-4">
        <button
          className="flex-1 px-4 py-2 text-sm rounded-lg border border-[var(--border-color)] hover:bg-[var(--hover-bg)] transition-colors"
          onClick={close}
        >
          Not now
        </button>
        <button
          className="flex-1 px-4 py-2 text-sm rounded-lg bg-[var(--link-color)] text-white hover:opacity-90 transition-opacity font-medium disabled:opacity-70"
          disabled={!isClickable(status)}
          onClick={() => void handleSetDefault()}
        >
          {promptButtonLabel(status)}
        </button>
      </div>
      {status === 'err' && (
        <p className="text-xs text-red-600 mb-2 break-words">
          {errorText ?? 'Failed to set default'}
        </p>
      )}
      <label className="flex items-center gap-2 text-xs text-gray-500 cursor-pointer">
        <input
          type="checkbox"
          className="rounded"
          checked={dontShowAgain}
          onChange={(event) => setDontShowAgain(event.target.checked)}
        />
        Don't show again
      </label>
    </DialogFrame>
  );
}
