// The About box: product, version, the default-app button, the open document's statistics
// and the maker's details.
import { useMemo, type MouseEvent } from 'react';
import { openUrl } from '../host';
import { selectActiveTab, useAppStore } from '../store';
import { aboutButtonLabel, isClickable, useDefaultAppAction } from './defaultAppAction';
import DialogFrame from './DialogFrame';
import { computeDocumentStats, type DocumentStats } from './documentStats';
import { MAKER, PRODUCT_NAME, PRODUCT_TAGLINE } from './product';

interface AboutDialogProps {
  onClose: () => void;
}

const LABEL = 'text-gray-500';
const SUB_LABEL = 'text-gray-500 pl-3 text-xs';

// Grouped the way the web view's default locale groups digits.
const formatCount = (n: number) => n.toLocaleString();

function StatsRow({ label, labelClass, value, valueClass }: StatsRowProps) {
  return (
    <div className="flex justify-between">
      <span className={labelClass}>{label}</span>
      <span className={valueClass}>{value}</span>
    </div>
  );
}

interface StatsRowProps {
  label: string;
  labelClass: string;
  value: string;
  valueClass?: string;
}

function DocumentStatsSection({ stats }: { stats: DocumentStats }) {
  return (
    <div className="w-full border-t border-[var(--border-color)] pt-4 mt-2 space-y-1.5 text-sm">
      <p className="text-xs text-gray-500 mb-2 font-medium">Document Stats</p>
      <StatsRow label="Words" labelClass={LABEL} value={formatCount(stats.words)} />
      {stats.chineseChars > 0 && (
        <StatsRow
          label="Chinese"
          labelClass={SUB_LABEL}
          value={`${formatCount(stats.chineseChars)} chars`}
          valueClass="text-xs"
        />
      )}
      {stats.englishWords > 0 && (
        <StatsRow
          label="English"
          labelClass={SUB_LABEL}
          value={`${formatCount(stats.englishWords)} words`}
          valueClass="text-xs"
        />
      )}
      <StatsRow label="Characters" labelClass={LABEL} value={formatCount(stats.chars)} />
      <StatsRow label="Lines" labelClass={LABEL} value={formatCount(stats.lines)} />
      <StatsRow
        label="Tokens (est.)"
        labelClass={LABEL}
        value={`~${formatCount(stats.tokenEstimate)}`}
      />
    </div>
  );
}

export default function AboutDialog({ onClose }: AboutDialogProps) {
  const rawMarkdown = useAppStore((s) => selectActiveTab(s).rawMarkdown);
  const currentFile = useAppStore((s) => selectActiveTab(s).currentFile);
  const stats = useMemo(() => computeDocumentStats(rawMarkdown), [rawMarkdown]);
  const { status, errorText, handleSetDefault } = useDefaultAppAction();
  const showStats = stats !== null && Boolean(currentFile);

  const openWebsite = (event: MouseEvent) => {
    event.preventDefault();
    // Not awaited: a refused or failed opening is not shown.
    openUrl(MAKER.websiteUrl).catch(() => {});
  };

  return (
    <DialogFrame width="w-[360px]" onClose={() => onClose()}>
      <div className="text-3xl mb-2">{PRODUCT_NAME[0]}</div>
      <h2 className="text-lg font-bold mb-1">{PRODUCT_NAME}</h2>
      <p className="text-xs text-gray-500 mb-4">Version {__APP_VERSION__}</p>
      <p className="text-sm text-[var(--text-color)] mb-4 leading-relaxed">{PRODUCT_TAGLINE}</p>
      <button
        className="w-full px-4 py-2 mb-3 text-sm rounded-lg border border-[var(--border-color)] hover:bg-[var(--hover-bg)] transition-colors disabled:opacity-70"
        disabled={!isClickable(status)}
        onClick={() => void handleSetDefault()}
      >
        {aboutButtonLabel(status)}
      </button>
      {status === 'err' && (
        <p className="text-xs text-red-600 mb-3 break-words w-full text-left">
          {errorText ?? 'Failed'}
        </p>
      )}
      {showStats && <DocumentStatsSection stats={stats} />}
      <div
        className={`w-full border-t border-[var(--border-color)] pt-4 ${showStats ? 'mt-3' : 'mt-2'} space-y-1.5 text-sm`}
      >
        <div className="flex justify-between">
          <span className="text-gray-500">Developer</span>
          <span>{MAKER.name}</span>
        </div>
        <div className="flex justify-between">
          <span className="text-gray-500">Website</span>
          <a
            href="#"
            className="text-blue-500 hover:underline cursor-pointer"
            onClick={openWebsite}
          >
            {MAKER.websiteText}
          </a>
        </div>
      </div>
      <p className="text-[10px] text-gray-400 mt-6">{MAKER.copyright}</p>
    </DialogFrame>
  );
}
